// address.js: the page's settings from its address: ?keys=SCRIPT (test mode,
// with &passes=N), ?hashes=0|1, ?fps=N, ?heap=N, and the parts of its
// fragment (#walk=W&world=B&frame=N, #make).
export const query = new URLSearchParams(window.location.search);
export const testMode = query.has("keys");
// Every frame shown hashed: in test mode unless ?hashes=0, elsewhere with ?hashes=1.
export const hashes = testMode ? query.get("hashes") !== "0" : query.get("hashes") === "1";

// The value of NAME in the address's fragment (#walk=W&world=B), or null.
export function fragment(name) {
  return new URLSearchParams(window.location.hash.slice(1)).get(name);
}
// Whether the fragment asks for the workshop (#make).
export function fragmentHasMake() {
  return new URLSearchParams(window.location.hash.slice(1)).has("make");
}
