// views.js: the page's views on the screen: the walk's picture arranged with
// the controls a person needs beside or below it (parts/layout.js's rule on
// the room the page measures), each change of view (a walk, a walk watched, a
// walk ended, the workshop) landing on its main thing at the top of the
// screen with the focus on the control the person will use, and the words
// for the hand in use (parts/hand.js).
//
// main.js calls start() once, walk.js and main.js land(VIEW) at every change
// of view; the arrangement follows the window, the map panel and the buttons'
// size by itself.
import { arrange } from "../parts/layout.js";
import { firstHand, handOf, kWords } from "../parts/hand.js";
import { parts } from "../parts/settings.js";

const $ = (id) => document.getElementById(id);
const shown = (element) => element !== null && element.getClientRects().length > 0;

// The picture's room as the style sheet gives it (--room-width and
// --room-height, less the map panel while it is open), measured on an
// element of that size that nothing sees.
let probe = null;

// The buttons on the screen, where they take room from the picture's: how far
// into the room the left and right clusters reach and how high they stand at
// its foot; null while they are not shown.
function clusters(room) {
  const controls = $("controls");
  if (!controls || !shown(controls)) return null;
  const pad = controls.querySelector(".pad").getBoundingClientRect();
  const side = controls.querySelector(".side").getBoundingClientRect();
  return { left: Math.max(0, pad.right - room.left), right: Math.max(0, room.right - side.left),
           height: Math.max(0, room.bottom - Math.min(pad.top, side.top)) };
}

// The height of the controls after the picture as they stand, below it or
// beside it (down to the Settings line; what Settings opens is scrolled to),
// with the gap above them.
const kBarGap = 10;
function barHeight() {
  const settings = document.querySelector("#settings > summary");
  const first = Array.from(document.querySelectorAll("main > *"))
      .find((element) => element.id !== "screen" && shown(element) &&
                         getComputedStyle(element).position !== "absolute");
  if (!shown(settings) || !first) return 0;
  return Math.max(0, settings.getBoundingClientRect().bottom - first.getBoundingClientRect().top +
                     kBarGap);
}

// The arrangement for the room as it is now, while the picture is shown.
function rearrange() {
  const body = document.body;
  if (!shown($("screen"))) {
    delete body.dataset.arrange;
    return;
  }
  const room = probe.getBoundingClientRect();
  const sides = clusters(room);
  // The bar measured as laid out now; in a column beside the picture it is
  // taller than below it, which only keeps the column where it gives more.
  const laid = arrange(room, barHeight(), sides);
  const between = laid.arrangement === "between";
  const values = { "--beside": laid.beside, "--below": laid.below,
                   "--picture-width": laid.picture.width,
                   "--left-room": between ? sides.left : 0, "--right-room": between ? sides.right : 0 };
  let changed = body.dataset.arrange !== laid.arrangement;
  body.dataset.arrange = laid.arrangement;
  for (const [name, value] of Object.entries(values)) {
    changed ||= body.style.getPropertyValue(name) !== value + "px";
    body.style.setProperty(name, value + "px");
  }
  // The picture's room changed: whole-number scaling measures it again.
  if (changed) for (const part of parts) part.layout?.();
}

// The hand in use: the body's data-hand (the style sheet shows the help for
// it) and the hint's words.
function useHand(hand) {
  if (!hand || document.body.dataset.hand === hand) return;
  document.body.dataset.hand = hand;
  $("hint").textContent = kWords[hand].further;
  // The help under the picture changed its height.
  rearrange();
}

export function start() {
  probe = document.createElement("div");
  probe.id = "room-probe";
  probe.setAttribute("aria-hidden", "true");
  document.body.appendChild(probe);
  const observer = new ResizeObserver(() => rearrange());
  for (const element of [probe, $("controls"), document.querySelector("#controls .pad")]) {
    if (element) observer.observe(element);
  }
  window.addEventListener("resize", rearrange);
  // The buttons shown or put away, the map panel, whole-number scaling (the
  // body's classes), the picture shown or not.
  const watcher = new MutationObserver(() => rearrange());
  watcher.observe(document.body, { attributes: true, attributeFilter: ["class"] });
  watcher.observe($("screen"), { attributes: true, attributeFilter: ["hidden"] });
  const shownLater = new MutationObserver(() => focusView());
  shownLater.observe($("watch"), { attributes: true, attributeFilter: ["hidden"] });
  useHand(firstHand(new URLSearchParams(window.location.search),
                    window.matchMedia("(pointer: coarse)").matches));
  // Heard last, once the event has done what it does.
  for (const type of ["click", "touchend", "keydown"]) {
    document.addEventListener(type, (event) => useHand(handOf(event)));
  }
}

// What each view brings to the top of the screen, and the controls its focus
// goes to, the first of them shown.
const kViews = {
  walk: { main: "screen", focus: ["canvas"] },
  watch: { main: "screen", focus: ["watch-pause"] },
  ended: { main: "console", focus: ["again", "gif", "download", "make"] },
  workshop: { main: "workshop", focus: ["ws-marks"] },
};

// The controls the focus of the view goes to once one of them shows (the
// watch's controls show as the program starts), unless the person has put it
// on another shown control meanwhile.
let waitingFocus = null;
function focusView() {
  if (waitingFocus === null) return;
  const target = waitingFocus.map($).find(shown);
  if (!target) return;
  waitingFocus = null;
  const now = document.activeElement;
  if (now === null || now === document.body || !shown(now) || now.id === "canvas") {
    target.focus({ preventScroll: true });
  }
}

// A change of view to VIEW: arranged for it, its main thing at the top of the
// screen, the focus on its control.
export function land(view) {
  rearrange();
  const { main, focus } = kViews[view];
  waitingFocus = focus;
  const target = focus.map($).find(shown);
  if (target) {
    waitingFocus = null;
    target.focus({ preventScroll: true });
  }
  const element = $(main);
  if (view === "walk" || view === "watch") {
    // The picture is at the page's top (or fixed there beside its column).
    window.scrollTo(0, 0);
    document.querySelector("main").scrollTop = 0;
  } else if (shown(element)) {
    element.scrollIntoView({ block: "start" });
  }
}
