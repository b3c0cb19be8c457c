// The browser build played in Debian's headless Chromium, as a phone with touch at a pixel ratio of
// 3: it boots to the menu with the game's log on the console, taps reach a race, fingers held at
// once drive one player or two, the HUD's text is as large at a ratio of 3 as at 1, and coins
// survive a reload. Pictures of each shape go to the screenshot folder.
//   node browser_tests.mjs PAGE_DIR SCREENSHOT_DIR [TEST...]
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {serve, launch, phone} from "./browser.mjs";

const [pageDir, shotDir, ...only] = process.argv.slice(2);
if (!pageDir || !shotDir) {
  console.error("usage: node browser_tests.mjs PAGE_DIR SCREENSHOT_DIR [TEST...]");
  process.exit(2);
}
fs.mkdirSync(shotDir, {recursive: true});

// How many different pixels a PNG holds, roughly: the distinct filtered scanline bytes of its
// image data. A blank or one-colour picture has a handful; a drawn scene has hundreds.
function variety(file) {
  const png = fs.readFileSync(file);
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString("ascii", at + 4, at + 8);
    if (type === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const data = zlib.inflateSync(Buffer.concat(chunks));
  const seen = new Set();
  for (let i = 0; i + 3 < data.length; i += 4) seen.add(data.readUInt32BE(i));
  return seen.size;
}

async function picture(game, name) {
  const file = path.join(shotDir, name + ".png");
  await game.screenshot(file);
  const kinds = variety(file);
  assert.ok(kinds > 200, `${file} is not a picture (${kinds} kinds of pixel)`);
  return file;
}

async function hold(game, fingers) {
  await game.touch("touchStart", fingers);
}

// From the menu through the taps a player makes to a race; gives the race's scene name.
async function toRace(game, players) {
  await game.scene("Menu");
  await game.tap("PlayButton");
  await game.tap(players === 1 ? "OnePlayerButton" : "TwoPlayersButton");
  await game.tap("P1SelectButton");
  if (players === 2) await game.tap("P2SelectButton");
  await game.tap(players === 1 ? "LevelsPanelP1/Track1" : "LevelsPanel/Track1");
  const scene = players === 1 ? "Track1P1" : "Track1";
  await game.scene(scene, 40);
  return scene;
}

function kph(object) { return parseInt(object.text, 10); }

// The lines of white text drawn in a box of the page (CSS pixels, about its middle): the height of
// each run of rows holding white pixels, top to bottom, in the picture's own pixels. The picture
// is read back through the page's own image decoder.
async function whiteLines(game, middle, size) {
  const clip = {x: middle.x - size.x / 2, y: middle.y - size.y / 2, width: size.x, height: size.y};
  const png = await game.page.screenshot({clip});
  return game.page.evaluate(async (base64) => {
    const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + base64)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const {data, width, height} = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const white = (y) => {
      for (let x = 0; x < width; x++) {
        const i = 4 * (y * width + x);
        if (data[i] >= 235 && data[i + 1] >= 235 && data[i + 2] >= 235) return true;
      }
      return false;
    };
    const runs = [];
    for (let y = 0, start = -1; y <= height; y++) {
      const on = y < height && white(y);
      if (on && start < 0) start = y;
      if (!on && start >= 0) {
        runs.push(y - start);
        start = -1;
      }
    }
    return runs;
  }, png.toString("base64"));
}

const tests = {
  // The menu at 390x844: a picture, and the game's own log lines on the console.
  async boot(browser) {
    const game = await phone(browser, 390, 844);
    await game.open(pageUrl);
    const state = await game.scene("Menu");
    assert.deepEqual(state.screen, [390 * 3, 844 * 3], "the canvas fills the viewport at the pixel ratio");
    assert.equal(state.orientation, "portrait");
    await game.until("the adverts' first log line", () => game.lines.includes("HandleRewardedAdLoaded event received"), 20);
    await game.page.waitForTimeout(500);
    assert.ok(await game.page.isVisible("#full"), "the full-screen button is offered in the menu");
    await picture(game, "menu-390x844");
    assert.ok(!game.lines.some((l) => l.startsWith("page error")), game.lines.join("\n"));
  },

  // Taps through Play, a car and a track with the phone upright; the phone turned on its side for
  // the race, GO and a steer arrow held at once.
  async one_player_race(browser) {
    const game = await phone(browser, 390, 844);
    await game.open(pageUrl);
    await toRace(game, 1);
    await game.page.setViewportSize({width: 844, height: 390});
    await game.until("the canvas to lie wide", (s) => s.screen[0] === 844 * 3 && s.screen[1] === 390 * 3, 10);
    assert.ok(!(await game.page.isVisible("#turn")), "no prompt once the phone is turned");
    assert.ok(!(await game.page.isVisible("#full")), "no full-screen button over the wide race's HUD");
    const go = await game.where("P1Throttle", 30);
    const right = await game.where("P1SteerRight");
    const car = "CarHolder/Pebble";
    const start = (await game.object(car)).position;
    await hold(game, [{...go, id: 1}]);
    await game.page.waitForTimeout(1500);
    const straight = (await game.object(car)).position;
    const speedStraight = kph(await game.object("P1SpeedLabel"));
    // The second finger joins the first: both held at once.
    await hold(game, [{...go, id: 1}, {...right, id: 2}]);
    await game.page.waitForTimeout(800);
    const turned = (await game.object(car)).position;
    const speed = kph(await game.object("P1SpeedLabel"));
    assert.ok((await game.object("P1Throttle")).fields["TouchControl.value"] === "1" &&
              (await game.object("P1SteerRight")).fields["TouchControl.value"] === "1", "both controls held");
    await picture(game, "race-one-player-844x390");
    await game.touch("touchEnd", []);
    assert.ok(speedStraight > 5 && speed > 5, `GO held: ${speedStraight} KPH, then ${speed} KPH while steering`);
    const along = Math.hypot(straight[0] - start[0], straight[2] - start[2]);
    assert.ok(along > 2, `the car drove ${along.toFixed(2)} m on GO alone`);
    // Along x down the straight: GO alone keeps z, the arrow held with it takes the car across.
    const drift = Math.abs(straight[2] - start[2]);
    const across = Math.abs(turned[2] - straight[2]);
    assert.ok(across > 0.3 && across > 5 * drift, `the steer arrow moved the car ${across.toFixed(2)} m across (${drift.toFixed(3)} m without it)`);
  },

  // A finger in each half at once: both players' cars speed up.
  async two_player_race(browser) {
    const game = await phone(browser, 390, 844);
    await game.open(pageUrl);
    await toRace(game, 2);
    const p1 = await game.where("P1Throttle", 30);
    const p2 = await game.where("P2Throttle", 30);
    assert.ok(p1.y < 844 / 2 && p2.y > 844 / 2, `player 1's GO in the top half (${p1.y}), player 2's in the bottom (${p2.y})`);
    await hold(game, [{...p1, id: 1}, {...p2, id: 2}]);
    await game.page.waitForTimeout(2500);
    const s1 = kph(await game.object("P1SpeedLabel"));
    const s2 = kph(await game.object("P2SpeedLabel"));
    await picture(game, "race-two-players-390x844");
    await game.touch("touchEnd", []);
    assert.ok(s1 > 5 && s2 > 5, `both cars move with both fingers down: ${s1} and ${s2} KPH`);
  },

  // A phone held wide at a pixel ratio of 3 shows the race's HUD as one of ratio 1 does, three
  // times as sharp: the lap label and the lap times are drawn three times as high, and the times
  // say as much, not three lines of a third the size.
  async hud_text_follows_the_pixel_ratio(browser) {
    // The boxes of the lap label and the times under it, as the race's HUD sets them, in CSS pixels
    // of an 844 by 390 phone, a little inside so nothing of their neighbours shows.
    const boxes = {P1LapLabel: {x: 0.28 * 844 - 4, y: 0.08 * 390 - 2}, P1LapTimes: {x: 0.27 * 844 - 4, y: 0.06 * 390 - 2}};
    const seen = {};
    for (const ratio of [1, 3]) {
      const game = await phone(browser, 390, 844, {ratio});
      await game.open(pageUrl);
      await toRace(game, 1);
      await game.page.setViewportSize({width: 844, height: 390});
      await game.until("the canvas to lie wide", (s) => s.screen[0] === 844 * ratio, 10);
      await game.where("P1Throttle", 30);  // the count is over: the times run
      seen[ratio] = {};
      for (const [name, size] of Object.entries(boxes)) {
        const lines = await whiteLines(game, await game.where(name), size);
        const text = (await game.object(name)).text.replace(/\d/g, "0");  // the clock's digits vary
        seen[ratio][name] = {text, lines};
      }
      await game.page.close();
    }
    for (const name of Object.keys(boxes)) {
      const [one, three] = [seen[1][name], seen[3][name]];
      const what = `${name} at ratio 1 ${JSON.stringify(one)}, at 3 ${JSON.stringify(three)}`;
      assert.equal(three.text, one.text, `the same text at both ratios: ${what}`);
      assert.ok(one.lines.length >= 1 && three.lines.length === one.lines.length, `as many lines drawn: ${what}`);
      for (let i = 0; i < one.lines.length; i++)
        assert.ok(Math.abs(three.lines[i] - 3 * one.lines[i]) <= 4, `each line three times as high, within a pixel or so: ${what}`);
    }
  },

  // A one-player race wants the phone on its side: upright, the page asks for the turn.
  async turn_the_phone(browser) {
    const game = await phone(browser, 390, 844);
    await game.open(pageUrl);
    await toRace(game, 1);
    await game.where("P1Throttle", 30);
    assert.ok(await game.page.isVisible("#turn"), "the turn-the-phone prompt shows");
    assert.match(await game.page.textContent("#turn-text"), /Turn your phone/);
    await picture(game, "race-one-player-turn-390x844");
  },

  // 20 coins from a free-coins advert watched to the end, then the page reloaded: still 20.
  async coins_survive_reload(browser) {
    const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const game = await phone(browser, 390, 844, {context});
    await game.open(pageUrl);
    await game.scene("Menu");
    assert.equal((await game.state()).coins, 0);
    await game.tap("ShopButton");
    await game.until("the free-coins advert to load", async () => {
      const button = await game.object("FreeCoinsButton");
      return button.active && button.fields["Button.interactable"] === "true";
    }, 20);
    await game.tap("FreeCoinsButton");
    await game.until("20 coins", (s) => s.coins === 20, 20);
    // Saved as the coins were paid; the save is a copy to IndexedDB that takes a moment.
    await game.page.waitForFunction(() => !Module.splitraceSaving(), null, {timeout: 5000});
    await game.page.reload();
    const after = await game.scene("Menu");
    assert.equal(after.coins, 20, "the coins survive the reload");
  },

  // The game's options from the address: a scenario script served beside the page runs in the
  // window, each step's line, the tally and the frame-time line on the console.
  async script_from_the_address(browser) {
    const game = await phone(browser, 390, 844);
    await game.open(pageUrl + "?seed=1&script=menu_two_players.json");
    await game.until("the script's tally", () => game.lines.some((l) => / passed, \d+ failed$/.test(l)), 60);
    const tally = game.lines.find((l) => / passed, \d+ failed$/.test(l));
    assert.match(tally, /^\d+ passed, 0 failed$/, game.lines.join("\n"));
    assert.ok(game.lines.some((l) => l.startsWith("[1] ") && l.endsWith("ok after 8 frames (0.16 s)")), "each step's line");
    assert.ok(game.lines.some((l) => /^splitrace: [\d.]+ ms a frame \(median\)/.test(l)), "the frame-time line");
  },

  // After the first visit the page starts with no network; a new build served replaces the old
  // one's worker and cache.
  async starts_offline_and_takes_a_new_build(browser) {
    const copy = fs.mkdtempSync(path.join(shotDir, "page-"));
    for (const f of fs.readdirSync(pageDir)) fs.copyFileSync(path.join(pageDir, f), path.join(copy, f));
    const server = await serve([copy]);
    try {
      const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
      const game = await phone(browser, 390, 844, {context});
      await game.open(server.url);
      await game.scene("Menu");
      const caches = () => game.page.evaluate(() => caches.keys());
      await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 20000});
      const first = await caches();
      assert.equal(first.length, 1, `one build's cache: ${first}`);
      // A new build: the worker's file names another build, as a rebuilt page's does. The next
      // visit finds it, and it takes over from the old one.
      const sw = path.join(copy, "sw.js");
      fs.writeFileSync(sw, fs.readFileSync(sw, "utf8").replace(/const build = "splitrace-[^"]*"/, 'const build = "splitrace-next"'));
      // (Headless Chromium fetches this page's new worker about a minute after it is asked, a
      // bare page's within two seconds; hence the long wait.)
      await game.page.reload();
      await game.until("the new build's cache alone", async () => {
        const names = await caches().catch(() => []);
        return names.length === 1 && names[0] === "splitrace-next";
      }, 150);
      // No network: the game starts from the cache.
      await context.setOffline(true);
      await game.page.reload();
      await game.scene("Menu");
      await context.close();
    } finally {
      await server.close();
      fs.rmSync(copy, {recursive: true, force: true});
    }
  },

  // The Discord button opens its link in a new tab (the request is stopped before it leaves).
  async links_open_in_a_new_tab(browser) {
    const game = await phone(browser, 390, 844);
    const asked = [];
    await game.page.context().route((url) => url.hostname !== "127.0.0.1", (route) => {
      asked.push(route.request().url());
      return route.abort();
    });
    await game.open(pageUrl);
    await game.scene("Menu");
    const tab = game.page.context().waitForEvent("page", {timeout: 10000});
    await game.tap("DiscordButton");
    await tab;
    await game.until("the link's request", () => asked.some((u) => u.startsWith("https://discord.gg/")), 10);
    assert.equal((await game.state()).scene, "Menu", "the game plays on in its own tab");
  },

  // A second tab on the same storage says so and waits; it starts when the first one closes.
  async a_second_tab_waits(browser) {
    const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const first = await phone(browser, 390, 844, {context});
    await first.open(pageUrl);
    await first.scene("Menu");
    const second = await phone(browser, 390, 844, {context});
    await second.open(pageUrl);
    await second.page.waitForFunction(() => /open in another tab/.test(document.getElementById("status-text").textContent));
    await second.page.waitForTimeout(1000);
    assert.equal(await second.state(), null, "the second tab has not started the game");
    await first.page.close();
    await second.scene("Menu");
    assert.ok(!(await second.page.isVisible("#status")), "the notice goes once the game starts");
  },
};

// The scenario scripts are served beside the page, as ?script=NAME.json takes them.
const here = path.dirname(new URL(import.meta.url).pathname);
const pageUrl = (await serve([pageDir, path.join(here, "..", "scenarios")])).url;
const browser = await launch();
let failed = 0;
for (const [name, test] of Object.entries(tests)) {
  if (only.length && !only.includes(name)) continue;
  const started = Date.now();
  try {
    await test(browser);
    console.log(`ok ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAILED ${name}: ${e.message}`);
  }
}
await browser.close();
process.exit(failed ? 1 : 0);
