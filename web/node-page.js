// The page for the browser build run by node (fudbal_node.js): nothing is
// shown, no controller is plugged in, the end of the run is the process's.
Module['page'] = {
  putPicture() {},
  placeCanvas() {},
  readGamepads(state) { state.fill(0); },
  wait: (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(ms, 0))),
  askPaint() {},
  screen() {},
  traceLine() {},
  audioRuns() {},
  takeSnapshot() {},
  finished() {},
};
