// settings.js: the page's settings panel, kept in the browser's storage: the
// keys of each command (KeyboardEvent.code names, shown as the key help shows
// keys), the size of the buttons on the screen and whole-number scaling. The
// program says which keys it binds by default and which can be bound; the
// panel's keys go to it at the start of each walk and at each change
// (RaywalkKeysChanged), and it answers with the keys as they then are.
// The page's parts that follow each walk (settings.js, controls.js,
// gamepad.js, watch.js): start(module) once the program runs, stop() at its
// end, and layout() where they have one, when the page's layout changes (the
// buttons' size, the map panel shown or put away).
export const parts = [];
export const settingsPanel = {};

(function () {
  "use strict";
  const commands = [
    ["up", "Walk forward"], ["down", "Walk back"], ["left", "Turn left"],
    ["right", "Turn right"], ["lighter", "Lighten the view"], ["darker", "Darken the view"],
    ["quit", "Quit (on release)"], ["screenshot", "Screenshot"], ["fullscreen", "Fullscreen"],
  ];
  const byteCommands = 7; // up..quit send bytes; screenshot and fullscreen are the page's
  const panel = document.getElementById("settings");
  const table = document.getElementById("key-settings");
  const message = document.getElementById("settings-message");
  const touchSize = document.getElementById("touch-size");
  const integerScale = document.getElementById("integer-scale");
  let module = null;
  let defaults = null; // "command=keys" lines, as the program gives them
  let bindable = new Set();
  let keys = null; // command -> ["ArrowUp", "Alt+Enter", ...]

  const storage = {
    get(name) {
      try {
        return window.localStorage.getItem("raywalk." + name);
      } catch {
        return null; // no storage here (a sandboxed frame): the defaults
      }
    },
    set(name, value) {
      try {
        if (value === null) window.localStorage.removeItem("raywalk." + name);
        else window.localStorage.setItem("raywalk." + name, value);
      } catch {
        // kept for this page only, and said so
        message.textContent = "This browser does not keep the settings (its storage is full, " +
                              "turned off or unavailable): they last while the page is open.";
      }
    },
  };

  function parse(text) {
    const parsed = {};
    for (const line of text.split("\n")) {
      const equals = line.indexOf("=");
      if (equals > 0) parsed[line.slice(0, equals)] = line.slice(equals + 1).split(",").filter(Boolean);
    }
    return parsed;
  }
  const format = (map) => commands.map(([name]) => name + "=" + (map[name] || []).join(",") + "\n").join("");

  // ------------------------------------------------------------ key names
  const names = {
    ArrowUp: "\u2191", ArrowDown: "\u2193", ArrowLeft: "\u2190", ArrowRight: "\u2192",
    Escape: "Esc", Equal: "=", Minus: "-", Backquote: "`", BracketLeft: "[", BracketRight: "]",
    Backslash: "\\", Semicolon: ";", Quote: "'", Comma: ",", Period: ".", Slash: "/",
    IntlBackslash: "\\ (ISO)", CapsLock: "Caps Lock", NumLock: "Num Lock",
    ScrollLock: "Scroll Lock", PageUp: "Page Up", PageDown: "Page Down",
    PrintScreen: "Print Screen", ContextMenu: "Menu", NumpadAdd: "keypad +",
    NumpadSubtract: "keypad \u2212", NumpadMultiply: "keypad *", NumpadDivide: "keypad /",
    NumpadDecimal: "keypad .", NumpadEnter: "keypad Enter",
  };
  // A key as the key help shows it: its keys in <kbd>, "Alt" + "Enter".
  function keyParts(key) {
    const alt = key.startsWith("Alt+");
    const code = alt ? key.slice(4) : key;
    let name = names[code];
    if (!name) {
      const match = /^(?:Key|Digit)(.)$|^Numpad(\d)$|^(Shift|Alt)(Left|Right)$/.exec(code);
      if (match && match[1]) name = match[1];
      else if (match && match[2]) name = "keypad " + match[2];
      else if (match) name = match[4] + " " + match[3];
      else name = code;
    }
    return alt ? ["Alt", name] : [name];
  }
  function keyElement(key) {
    const span = document.createElement("span");
    keyParts(key).forEach((part, i) => {
      if (i > 0) span.append("+");
      const kbd = document.createElement("kbd");
      kbd.textContent = part;
      span.append(kbd);
    });
    return span;
  }

  // ------------------------------------------------------------ the keys
  // The key help shows the keys set in the panel where they are not the defaults.
  const defaultHelp = [document.getElementById("default-keys-help"),
                       document.getElementById("default-screenshot-help")];
  const ownHelp = document.getElementById("own-keys-help");
  // X shows the map panel unless the settings give it to a command (rays.js,
  // and the program's IsMapKey).
  const keysOf = (name) => (keys && keys[name]) || [];
  const mapKeyFree = () => !commands.some(
      ([name]) => keysOf(name).some((key) => key === "KeyX" || key === "Alt+KeyX"));
  function renderHelp() {
    document.getElementById("map-key-help").hidden = !mapKeyFree();
    const own = keys !== null && defaults !== null && format(keys) !== defaults;
    for (const element of defaultHelp) element.hidden = own;
    ownHelp.hidden = !own;
    ownHelp.replaceChildren();
    if (!own) return;
    const shown = [["up", "walk"], ["down", "walk back"], ["left", "turn left"],
                   ["right", "turn right"], ["lighter", "lighten"], ["darker", "darken"],
                   ["quit", "quit (on release)"], ["screenshot", "screenshot"]];
    for (const [name, what] of shown) {
      (keys[name] || []).forEach((key, j) => ownHelp.append(j > 0 ? " " : "", keyElement(key)));
      ownHelp.append(" " + what + ", ");
    }
    // The fullscreen keys last, before "or" the Fullscreen button, as the defaults say it.
    keysOf("fullscreen").forEach((key, j) => ownHelp.append(j > 0 ? " " : "", keyElement(key)));
  }

  function render() {
    table.replaceChildren();
    renderHelp();
    if (!keys) return;
    commands.forEach(([name, label]) => {
      const row = table.insertRow();
      row.dataset.command = name;
      row.insertCell().textContent = label;
      const cell = row.insertCell();
      cell.className = "keys";
      for (const key of keys[name] || []) {
        const item = document.createElement("span");
        item.className = "key";
        item.dataset.key = key;
        item.append(keyElement(key));
        const remove = document.createElement("button");
        remove.type = "button";
        remove.textContent = "\u00d7";
        remove.setAttribute("aria-label", "Remove " + keyParts(key).join("+") + " from " + label);
        remove.disabled = keys[name].length === 1; // every command keeps a key
        remove.addEventListener("click", () => change(() => {
          keys[name] = keys[name].filter((other) => other !== key);
        }));
        item.append(remove);
        cell.append(item, " ");
      }
      const add = document.createElement("button");
      add.type = "button";
      add.className = "add";
      add.textContent = "Add a key";
      add.setAttribute("aria-label", "Add a key for " + label);
      add.addEventListener("click", () => capture(name, add));
      row.insertCell().append(add);
    });
  }

  // The next key pressed with the focus on the button becomes a key of the
  // command (Esc gives up); it is taken from the command it stood for.
  function capture(name, button) {
    button.textContent = "Press a key\u2026";
    const done = () => {
      button.removeEventListener("keydown", onKey, true);
      button.removeEventListener("blur", done);
      button.textContent = "Add a key";
    };
    const windowCommand = commands.findIndex(([other]) => other === name) >= byteCommands;
    const onKey = (event) => {
      // Screenshot and fullscreen take Alt with a key: Alt alone waits for it.
      if (event.repeat || (windowCommand && /^Alt/.test(event.code))) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.code === "Escape") {
        done();
        return;
      }
      if (!bindable.has(event.code)) {
        message.textContent = (event.code || "That key") + " is the browser's: choose another.";
        done();
        return;
      }
      const key = (windowCommand && event.altKey ? "Alt+" : "") + event.code;
      done();
      change(() => {
        for (const [other] of commands) {
          const otherWindow = commands.findIndex(([n]) => n === other) >= byteCommands;
          if (other !== name && otherWindow === windowCommand) {
            keys[other] = (keys[other] || []).filter((k) => k !== key);
          }
        }
        if (!keys[name].includes(key)) keys[name].push(key);
      });
    };
    button.addEventListener("keydown", onKey, true);
    button.addEventListener("blur", done);
  }

  // A change: to the program if a walk runs (its answer is what is kept), to
  // the storage in any case. A command with no key left gets its defaults back.
  function change(edit) {
    message.textContent = "";
    // The focus stays in the row it was in (its buttons are made anew).
    const row = document.activeElement?.closest("#key-settings tr")?.dataset.command;
    edit();
    const fallback = parse(defaults || "");
    for (const [name] of commands) {
      if (!keys[name] || keys[name].length === 0) keys[name] = fallback[name] || [];
    }
    const text = format(keys);
    saved = defaults !== null && text === defaults ? null : text;
    storage.set("keys", saved);
    // The program takes them (keySettings) and answers with its keys (keysApplied).
    if (module) module._RaywalkKeysChanged();
    render();
    if (row) table.querySelector(`tr[data-command="${row}"] button.add`)?.focus();
  }

  document.getElementById("keys-reset").addEventListener("click", () => change(() => {
    keys = parse(defaults || "");
  }));

  // The program's keys are heard on the document. In the panel the keys that
  // work its controls stay its own (Space and Enter on a button or box, the
  // arrows in a list); the others still walk.
  panel.addEventListener("keydown", (event) => {
    const list = event.target.tagName === "SELECT" &&
                 /^(Arrow|Page|Home$|End$)/.test(event.code);
    if (list || event.code === "Space" || event.code === "Enter" || event.code === "NumpadEnter") {
      event.stopPropagation();
    }
  });

  // ------------------------------------------------------------ the picture
  // Whole-number scaling: each frame pixel an exact block of 5k x 6k device
  // pixels (1600k x 1200k for the picture), the largest k that fits, black
  // around it; where not even k = 1 fits, the picture as without it.
  // The room is #screen's box with the class on (page/style.css): the window less
  // the page's margins and the map panel, or the whole screen in fullscreen.
  const canvas = document.getElementById("canvas");
  const screen = document.getElementById("screen");
  function scalePicture() {
    const on = integerScale.checked;
    document.body.classList.toggle("integer-scale", on);
    let k = 0;
    if (on) {
      const ratio = window.devicePixelRatio || 1;
      const room = screen.getBoundingClientRect();
      k = Math.floor(Math.min(room.width * ratio / 1600, room.height * ratio / 1200));
      canvas.style.width = k >= 1 ? (1600 * k) / ratio + "px" : "";
      canvas.style.height = k >= 1 ? (1200 * k) / ratio + "px" : "";
    }
    if (k < 1) {
      document.body.classList.remove("integer-scale");
      canvas.style.width = canvas.style.height = "";
    }
  }
  let ratioQuery = null;
  function watchRatio() {
    ratioQuery?.removeEventListener("change", watchRatio);
    ratioQuery = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    ratioQuery.addEventListener("change", watchRatio);
    scalePicture();
  }
  window.addEventListener("resize", scalePicture);
  document.addEventListener("fullscreenchange", scalePicture);

  integerScale.checked = storage.get("integerScale") === "1";
  integerScale.addEventListener("change", () => {
    storage.set("integerScale", integerScale.checked ? "1" : null);
    scalePicture();
  });
  let saved = storage.get("keys"); // the keys set, as "command=keys" lines; null: the defaults
  touchSize.value = ["smaller", "normal", "larger", "hidden"].includes(storage.get("touch"))
      ? storage.get("touch") : "normal";
  touchSize.addEventListener("change", () => {
    storage.set("touch", touchSize.value === "normal" ? null : touchSize.value);
    for (const part of parts) part.layout?.();
  });
  watchRatio();

  Object.assign(settingsPanel, {
    touchSize: () => touchSize.value,
    // The keys of a command as the program has them ("Alt+KeyP" with Alt);
    // whether X is the map's.
    keysOf,
    mapKeyFree,
    // The program's defaults and bindable keys; the stored keys to apply.
    keySettings(programDefaults, codes) {
      defaults = programDefaults;
      bindable = new Set(codes.split(","));
      return saved;
    },
    // The keys the program now has.
    keysApplied(text) {
      keys = parse(text);
      render();
    },
  });
  parts.push({
    start(walking) {
      module = walking;
    },
    stop() {
      module = null;
    },
    layout: scalePicture,
  });
})();
