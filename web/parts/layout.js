// layout.mjs: where the walk's picture goes on a screen and the room it leaves
// for the controls a person needs in view beside it.
//
// The picture is the largest 4:3 that fits its room (the window less the
// page's margins and the map panel while it is open). The arrangements:
//   below    the controls in a bar under the picture, the picture as high as
//            leaves the bar in view; on a touch screen walking, as high as
//            leaves the strip at the foot where the buttons on the screen are
//            (which nothing enters), the bar scrolled to above it;
//   beside   the controls in a column to the right of the picture, the
//            picture as high as the room (a wide screen: 1080p, 4K);
//   between  the buttons on the screen at the left and right of the picture,
//            nothing over them, the controls below the picture to scroll to
//            (a phone held sideways);
//   over     the buttons over the picture's lower corners, the picture as
//            large as the room: only where keeping them apart would leave it
//            smaller than 320 x 240 and than the room allows (a phone held
//            sideways beside the map panel).
// Of those, the one that gives the largest picture; below where two give the
// same. Room is never made for the controls by taking the picture below
// 320 x 240 (the controls are scrolled to instead). Pure: the page measures,
// this decides.

// The narrowest column of controls beside the picture, and the gap on each
// side of it (CSS pixels).
export const kColumnMin = 260;
export const kGap = 12;
// The smallest picture the controls' room may leave.
export const kSmallest = { width: 320, height: 240 };

// The largest 4:3 picture within WIDTH x HEIGHT (none when either is not above 0).
export function fit(width, height) {
  const w = Math.max(0, Math.min(width, (height * 4) / 3));
  return { width: w, height: (w * 3) / 4 };
}

// So much of WANTED as leaves the picture kSmallest's height of ROOM.
function spare(wanted, room) {
  return Math.max(0, Math.min(wanted, room.height - kSmallest.height));
}

// ROOM { width, height }: the picture's room. BAR: the height of the
// controls laid out under the picture. CLUSTERS: null, or the buttons on the
// screen, { left, right, height }: how far the cluster at the left and at the
// right of the foot of the screen reach into the room and how high they stand
// in it. The arrangement, the picture's size in it, and what the picture's
// room gives up: `beside` of its width (the column, or the clusters) and
// `below` of its height (the bar, or the strip of the buttons); for beside,
// `column`, the column's width (what the picture leaves, less the gap).
export function arrange(room, bar, clusters) {
  const choices = [];
  const whole = fit(room.width, room.height);
  if (clusters) {
    // Below them or between them, the buttons kept off the picture.
    const strip = clusters.height;
    const sides = clusters.left + clusters.right + 2 * kGap;
    const apart = [
      { arrangement: "below", beside: 0, below: strip, picture: fit(room.width, room.height - strip) },
      { arrangement: "between", beside: sides, below: 0, picture: fit(room.width - sides, room.height) },
    ].filter((choice) => choice.picture.width >= Math.min(kSmallest.width, whole.width));
    choices.push(...apart);
    if (apart.length === 0) {
      choices.push({ arrangement: "over", beside: 0, below: 0, picture: whole });
    }
  } else {
    const reserved = spare(bar, room);
    choices.push({ arrangement: "below", beside: 0, below: reserved,
                   picture: fit(room.width, room.height - reserved) });
    if (room.width - kColumnMin - kGap >= kSmallest.width) {
      const picture = fit(room.width - kColumnMin - kGap, room.height);
      const column = room.width - picture.width - kGap;
      choices.push({ arrangement: "beside", beside: column + kGap, below: 0, picture, column });
    }
  }
  return choices.reduce((best, next) => (next.picture.width > best.picture.width ? next : best));
}
