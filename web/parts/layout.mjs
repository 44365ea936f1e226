// layout.mjs: where the walk's picture goes on a screen and the room it leaves
// for the controls a person needs in view beside it.
//
// The picture is the largest 4:3 that fits its room (the window less the
// page's margins and the map panel while it is open). Three arrangements:
//   below    the controls in a bar under the picture, the picture as high as
//            leaves the bar in view (and, on a touch screen, the strip at the
//            foot where the buttons on the screen are, which nothing enters);
//   beside   the controls in a column to the right of the picture, the
//            picture as high as the room (a wide screen: 1080p, 4K);
//   between  the buttons on the screen at the left and right of the picture,
//            nothing over them, the controls below the picture to scroll to
//            (a phone held sideways).
// Of those the screen allows, the one that gives the largest picture; below
// where two give the same. Pure: the page measures, this decides.

// The narrowest column of controls beside the picture, and the gap on each
// side of it (CSS pixels).
export const kColumnMin = 260;
export const kGap = 12;

// The largest 4:3 picture within WIDTH x HEIGHT (none when either is not above 0).
export function fit(width, height) {
  const w = Math.max(0, Math.min(width, (height * 4) / 3));
  return { width: w, height: (w * 3) / 4 };
}

// ROOM { width, height }: the picture's room. BAR: the height of the
// controls laid out under the picture. CLUSTERS: null, or the buttons on the
// screen, { left, right, height }: the width of the cluster at the left and
// at the right of the foot of the screen (each with its margin) and their
// height. The arrangement, the picture's size in it, and what the picture's
// room gives up: `beside` of its width (the column, or the clusters) and
// `below` of its height (the bar and the strip of the buttons); for beside,
// `column`, the column's width (what the picture leaves, less the gap).
export function arrange(room, bar, clusters) {
  const choices = [];
  if (clusters) {
    const strip = clusters.height;
    choices.push({ arrangement: "below", beside: 0, below: bar + strip,
                   picture: fit(room.width, room.height - bar - strip) });
    const sides = clusters.left + clusters.right + 2 * kGap;
    choices.push({ arrangement: "between", beside: sides, below: 0,
                   picture: fit(room.width - sides, room.height) });
  } else {
    choices.push({ arrangement: "below", beside: 0, below: bar,
                   picture: fit(room.width, room.height - bar) });
    if (room.width - kColumnMin - kGap > 0) {
      const picture = fit(room.width - kColumnMin - kGap, room.height);
      const column = room.width - picture.width - kGap;
      choices.push({ arrangement: "beside", beside: column + kGap, below: 0, picture, column });
    }
  }
  return choices.reduce((best, next) => (next.picture.width > best.picture.width ? next : best));
}
