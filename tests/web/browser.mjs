// What the browser tests and benchmarks share: a static server for the built page on 127.0.0.1,
// Debian's headless Chromium driven over its DevTools protocol (through playwright-core), a phone's
// viewport with touch, fingers on the game's widgets, and questions to the game through the page's
// calls (splitrace_page_state, splitrace_page_object).
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import {createRequire} from "node:module";

const require = createRequire(process.env.SPLITRACE_NODE_MODULES ? path.join(process.env.SPLITRACE_NODE_MODULES, "x.js") : import.meta.url);
const {chromium} = require("playwright-core");

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
               ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"};

// Serves `dirs` in order (the page first, then folders of scripts beside it) on a free port of
// 127.0.0.1; resolves to {url, close}.
export function serve(dirs) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    if (name.includes("..")) {
      res.writeHead(400).end();
      return;
    }
    for (const dir of dirs) {
      const file = path.join(dir, name);
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache"});
        fs.createReadStream(file).pipe(res);
        return;
      }
    }
    res.writeHead(404).end();
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    resolve({url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r))});
  }));
}

export const chromiumFlags = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                              "--no-first-run", "--disable-background-networking", "--disable-component-update",
                              "--disable-sync", "--autoplay-policy=no-user-gesture-required"];

export async function launch() {
  return chromium.launch({
    executablePath: process.env.SPLITRACE_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // Chromium's sandbox will not start as root; anyone else keeps it.
    chromiumSandbox: typeof process.getuid === "function" && process.getuid() !== 0,
    args: chromiumFlags,
  });
}

// A phone: the viewport in CSS pixels at a pixel ratio, with touch. The page's console lines are
// collected in `lines`.
export async function phone(browser, width, height, {ratio = 3, context = null} = {}) {
  const ctx = context || await browser.newContext({viewport: {width, height}, deviceScaleFactor: ratio, isMobile: true,
                                                   hasTouch: true});
  const page = await ctx.newPage();
  const game = new Game(page, ratio);
  page.on("console", (m) => game.lines.push(m.text()));
  page.on("pageerror", (e) => game.lines.push("page error: " + e.message + (process.env.SPLITRACE_WEB_STACKS ? "\n" + e.stack : "")));
  return game;
}

export class Game {
  constructor(page, ratio) {
    this.page = page;
    this.ratio = ratio;
    this.lines = [];
    this.cdp = null;
  }

  async open(url) {
    this.lines.length = 0;
    await this.page.goto(url);
  }

  async state() {
    return this.page.evaluate(() => window.Module && Module.calledRun
      ? JSON.parse(Module.UTF8ToString(Module._splitrace_page_state())) : null);
  }

  async object(name) {
    return this.page.evaluate((n) => JSON.parse(Module.UTF8ToString(Module.ccall("splitrace_page_object", "number", ["string"], [n]))), name);
  }

  // Waits until `test` (of the state) holds, polling; fails with what it last saw.
  async until(what, test, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    let last = null;
    while (Date.now() < end) {
      last = await this.state().catch(() => null);
      if (last && await test(last)) return last;
      await this.page.waitForTimeout(100);
    }
    throw new Error(`waited ${seconds} s for ${what}; the game said ${JSON.stringify(last)}\n` + this.lines.slice(-20).join("\n"));
  }

  async scene(name, seconds = 30) { return this.until(`scene ${name}`, (s) => s.scene === name, seconds); }

  // Waits for a widget to be shown and gives its middle in CSS pixels.
  async where(name, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const o = await this.object(name).catch(() => null);
      if (o && o.active && o.pixel) return {x: o.pixel[0] / this.ratio, y: o.pixel[1] / this.ratio};
      if (Date.now() > end) throw new Error(`${name} is not shown: ${JSON.stringify(o)}`);
      await this.page.waitForTimeout(100);
    }
  }

  // Fingers as a touch screen sends them: `points` is the whole set held after the event.
  async touch(type, points) {
    if (!this.cdp) this.cdp = await this.page.context().newCDPSession(this.page);
    await this.cdp.send("Input.dispatchTouchEvent", {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1}))});
  }

  async tap(name) {
    const at = await this.where(name);
    await this.touch("touchStart", [{...at, id: 1}]);
    await this.page.waitForTimeout(120);
    await this.touch("touchEnd", []);
    await this.page.waitForTimeout(120);
  }

  async screenshot(file) {
    await this.page.screenshot({path: file});
  }
}
