// hand.mjs: the hand in use, a finger on the touch screen or the keys (and a
// mouse beside them), and the page's words for it: "Tap +" where a finger
// walks, "Press + or =" where the keys do.
//
// The hand at first is the screen's kind (a touch screen first, or ?touch=1;
// ?touch=0 the keys); then whichever was used last. Pure: the page hands it
// what it knows and the events it hears.

// The hand before anything is used: QUERY the page's address's parameters,
// COARSE whether the screen's main pointer is a finger.
export function firstHand(query, coarse) {
  const asked = query.get("touch");
  if (asked === "1") return "touch";
  if (asked === "0") return "keys";
  return coarse ? "touch" : "keys";
}

// The hand an event shows in use, or null for one that shows none. A finger
// shows itself once its tap is over (its click, or the end of a touch the page
// took for its own, on the buttons on the screen): the words may move what is
// below them, never under a finger that is still tapping. A mouse shows no
// hand: beside the keys, or on a touch screen, the words stay.
export function handOf(event) {
  switch (event.type) {
    case "click":
      return event.pointerType === "touch" ? "touch" : null;
    case "touchend":
      return event.defaultPrevented ? "touch" : null;
    case "keydown":
      return "keys";
    default:
      return null;
  }
}

// What the page says to each hand.
export const kWords = {
  touch: { further: "Tap + to see further" },
  keys: { further: "Press + or = to see further" },
};
