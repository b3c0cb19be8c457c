// The browser build's figures in Debian's headless Chromium, on a phone of 390x844 at a pixel ratio
// of 3: time from navigation to the first frame of the menu (the median of five cold starts), and
// a two-player race's frame intervals with a finger on each player's GO (median and 95th
// percentile over five seconds). Prints one line of JSON.
//   node bench.mjs PAGE_DIR
import {serve, launch, phone} from "./browser.mjs";

const [pageDir] = process.argv.slice(2);
const server = await serve([pageDir]);
const browser = await launch();

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// Watches every shown frame from the first script on: the first one drawn with the menu's scene
// current is the menu's first frame, in ms since navigation began.
const watchMenu = () => {
  const look = () => {
    try {
      if (window.Module && Module.calledRun &&
          JSON.parse(Module.UTF8ToString(Module._splitrace_page_state())).scene === "Menu") {
        window.menuShownAt = performance.now();
        return;
      }
    } catch (e) { /* not started yet */ }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

const starts = [];
for (let i = 0; i < 6; i++) {
  const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const game = await phone(browser, 390, 844, {context});
  await game.page.addInitScript(watchMenu);
  await game.open(server.url);
  await game.page.waitForFunction(() => window.menuShownAt !== undefined, null, {timeout: 30000});
  if (i > 0) starts.push(await game.page.evaluate(() => window.menuShownAt));  // the first warms the disk
  await context.close();
}

const game = await phone(browser, 390, 844);
await game.open(server.url);
await game.scene("Menu");
for (const b of ["PlayButton", "TwoPlayersButton", "P1SelectButton", "P2SelectButton", "LevelsPanel/Track1"]) await game.tap(b);
await game.scene("Track1", 40);
const p1 = await game.where("P1Throttle", 30);
const p2 = await game.where("P2Throttle", 30);
await game.touch("touchStart", [{...p1, id: 1}, {...p2, id: 2}]);
const intervals = await game.page.evaluate(() => new Promise((done) => {
  const seen = [];
  let last = null;
  const end = performance.now() + 5000;
  const tick = (now) => {
    if (last !== null) seen.push(now - last);
    last = now;
    if (now < end) requestAnimationFrame(tick); else done(seen);
  };
  requestAnimationFrame(tick);
}));
await game.touch("touchEnd", []);
await browser.close();
await server.close();
console.log(JSON.stringify({
  menu_ms: percentile(starts, 0.5),
  menu_ms_all: starts.map((s) => Math.round(s)),
  race_frame_median_ms: percentile(intervals, 0.5),
  race_frame_p95_ms: percentile(intervals, 0.95),
  race_frames: intervals.length,
}));
