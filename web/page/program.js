// program.js: the program's instantiation. Its WebAssembly (raywalkProgram,
// gzip'd and in base64, set by the page's first script) is inflated and
// compiled once; every run (a walk, a walk again, a GIF, the workshop's
// module) instantiates it through the module's createRaywalk.
let compiled = null;
function program() {
  if (!compiled) {
    compiled = fetch("data:application/octet-stream;base64," + raywalkProgram)
        .then((response) => new Response(response.body.pipeThrough(
            new DecompressionStream("gzip"))).arrayBuffer())
        .then((bytes) => WebAssembly.compile(bytes));
  }
  return compiled;
}

// A run of the program with MODULE's settings and calls (the module's own:
// raywalkPage, raywalkTest, raywalkSettings, raywalkWorld, print, onExit ...).
export function startProgram(module) {
  module.instantiateWasm = (imports, receive) => {
    program().then((wasm) => WebAssembly.instantiate(wasm, imports))
        .then((instance) => receive(instance))
        .catch((error) => module.onAbort(String(error)));
    return {};
  };
  return createRaywalk(module);
}
