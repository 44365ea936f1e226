// fake_page.mjs: just enough of a browser for the page's own rules to run in
// plain Node (web/test/unit/): a window and a document that are event
// targets, elements that hold what is set on them, and a localStorage that
// can be made full or unavailable. Imported before the page's modules, which
// look up their elements as they load.

class FakeClassList {
  constructor() { this.names = new Set(); }
  add(...names) { for (const name of names) this.names.add(name); }
  remove(...names) { for (const name of names) this.names.delete(name); }
  contains(name) { return this.names.has(name); }
  toggle(name, on = !this.names.has(name)) {
    if (on) this.names.add(name);
    else this.names.delete(name);
    return on;
  }
}

// A 2D context that draws nothing.
const context = new Proxy({}, { get: (target, name) => (name in target ? target[name] : () => {}),
                                set: (target, name, value) => { target[name] = value; return true; } });

// An element: what is set on it stays; a method it lacks does nothing and
// gives another element.
export class FakeElement extends EventTarget {
  constructor(id = "") {
    super();
    Object.assign(this, { id, hidden: false, disabled: false, textContent: "", value: "",
                          defaultValue: "", title: "", className: "", dataset: {}, style: {},
                          classList: new FakeClassList(), children: [], attributes: {},
                          blobs: 0 });
    return new Proxy(this, {
      get: (target, name) => {
        if (name in target) {
          const value = target[name];
          return typeof value === "function" ? value.bind(target) : value;
        }
        return typeof name === "string" && /^[a-z]\w*$/.test(name) && name !== "then"
          ? () => new FakeElement() : undefined;
      },
    });
  }
  toBlob() { this.blobs++; }
  getContext() { return context; }
  setAttribute(name, value) { this.attributes[name] = String(value); }
  getAttribute(name) { return this.attributes[name] ?? null; }
  appendChild(child) { this.children.push(child); return child; }
  append(...children) { this.children.push(...children); }
  querySelector() { return new FakeElement(); }
  querySelectorAll() { return []; }
  focus() {}
  blur() {}
  click() { this.dispatchEvent(new Event("click")); }
  getBoundingClientRect() { return { left: 0, top: 0, width: 0, height: 0, right: 0, bottom: 0 }; }
}

const elements = new Map();
class FakeDocument extends EventTarget {
  constructor() {
    super();
    this.hidden = false;
    this.body = new FakeElement("body");
    this.title = "";
  }
  getElementById(id) {
    if (!elements.has(id)) elements.set(id, new FakeElement(id));
    return elements.get(id);
  }
  createElement() { return new FakeElement(); }
  querySelectorAll() { return []; }
  hasFocus() { return true; }
}

// The storage: MODE "ok", "full" (every write refused as too large),
// "unavailable" (every call refused, as in a private window with storage off),
// or a number: the characters it holds at most, keys and values together.
export class FakeStorage {
  constructor() { this.items = new Map(); this.mode = "ok"; }
  check() {
    if (this.mode === "unavailable") {
      throw Object.assign(new Error("The operation is insecure."), { name: "SecurityError" });
    }
  }
  getItem(key) { this.check(); return this.items.has(key) ? this.items.get(key) : null; }
  setItem(key, value) {
    this.check();
    const text = String(value);
    let used = key.length + text.length;
    for (const [k, v] of this.items) if (k !== key) used += k.length + v.length;
    if (this.mode === "full" || (typeof this.mode === "number" && used > this.mode)) {
      throw Object.assign(new Error("The quota has been exceeded."), { name: "QuotaExceededError" });
    }
    this.items.set(key, text);
  }
  removeItem(key) { this.check(); this.items.delete(key); }
  clear() { this.check(); this.items.clear(); }
}

export const storage = new FakeStorage();
const fakeWindow = new EventTarget();
Object.assign(fakeWindow, {
  location: { search: "", hash: "", href: "file:///raywalk.html" },
  isSecureContext: false,
  devicePixelRatio: 1,
  localStorage: storage,
  matchMedia: () => ({ matches: false, addEventListener() {}, removeEventListener() {} }),
  confirm: () => true,
});
globalThis.window = fakeWindow;
globalThis.document = new FakeDocument();
globalThis.localStorage = storage;
globalThis.requestAnimationFrame = () => 0;
globalThis.history = { replaceState() {} };
// Node 20 has no navigator of its own (the page asks it how many workers
// may hash its frames).
if (globalThis.navigator === undefined) {
  globalThis.navigator = { hardwareConcurrency: 2, userAgent: "node" };
}

// An element of the fake document, as the page's modules find it.
export const element = (id) => globalThis.document.getElementById(id);

// Another tab of this browser writing KEY: the page's "storage" event.
export function writtenElsewhere(key, newValue) {
  storage.items.set(key, newValue);
  globalThis.window.dispatchEvent(Object.assign(new Event("storage"), { key, newValue }));
}

// A program's module for the workshop's modules: its memory, and the exports
// the rules read (the default map, the cells, pictures of the world's own).
export function fakeModule({ defaultMap = new Uint8Array(64 * 64) } = {}) {
  const heap = new Uint8Array(1 << 17);
  const cellsAt = 1024;
  return {
    HEAPU8: heap,
    _RaywalkWorkshopCells: () => cellsAt,
    _RaywalkWorkshopDefaultMap: () => { heap.set(defaultMap, cellsAt); },
    _RaywalkWorkshopOwnPicture: () => 0,
  };
}

// The page's channel for the browser's turn, which would keep Node running:
// a message comes as the next macrotask.
globalThis.MessageChannel = class {
  constructor() {
    this.port1 = { onmessage: null };
    this.port2 = { postMessage: () => setImmediate(() => this.port1.onmessage?.({})) };
  }
};
