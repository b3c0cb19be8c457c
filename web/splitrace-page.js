// The page's glue around the game: the game's options from the address, its storage in IndexedDB,
// one tab at a time on that storage, its output on the console, the turn-the-phone prompt, the
// full-screen button, and the service worker for offline starts.
"use strict";

(function () {
  const status = document.getElementById("status");
  const statusText = document.getElementById("status-text");
  const turn = document.getElementById("turn");
  const turnText = document.getElementById("turn-text");
  const full = document.getElementById("full");
  const canvas = document.getElementById("canvas");
  const dataDir = "/data";

  function say(text) {
    statusText.textContent = text;
    status.classList.add("shown");
  }

  // ?seed=1&script=NAME.json&mute: each option as the command line takes it; "script" names a
  // file served beside the page. The store's folder is the page's own.
  function gameArguments(search) {
    const args = ["--data-dir", dataDir];
    let script = null;
    for (const [key, value] of new URLSearchParams(search)) {
      if (key === "data-dir") continue;
      if (key === "script") {
        if (!/^[A-Za-z0-9_.-]+\.json$/.test(value)) throw new Error("script takes a file name beside the page, NAME.json, not \"" + value + "\"");
        script = value;
        args.push("--script", "/scripts/" + value);
      } else if (value === "") {
        args.push("--" + key);
      } else {
        args.push("--" + key, value);
      }
    }
    return {args, script};
  }

  // Nothing of the page's own may take a finger from the game: no long-press menu, no scroll, no
  // pinch, no double-tap zoom.
  for (const type of ["contextmenu", "gesturestart", "dblclick"]) document.addEventListener(type, (e) => e.preventDefault());
  document.addEventListener("touchmove", (e) => e.preventDefault(), {passive: false});

  // The shape the game is laid out for, against the viewport's: the other one asks for a turn.
  let wanted = "portrait";
  function viewportShape() { return window.innerWidth > window.innerHeight ? "landscape" : "portrait"; }
  function checkShape() {
    const wrong = viewportShape() !== wanted;
    turnText.textContent = wanted === "landscape" ? "Turn your phone on its side to race" : "Turn your phone upright";
    turn.classList.toggle("shown", wrong);
    showFullScreenButton();
  }
  // Offered while the game is upright (the menu, a two-player race), where the top centre is free;
  // a wide race has its place there, and a phone in full screen stays so for the race.
  function showFullScreenButton() {
    const root = document.documentElement;
    const can = !!(root.requestFullscreen || root.webkitRequestFullscreen);
    full.classList.toggle("hidden", !can || !!document.fullscreenElement || wanted === "landscape");
  }
  function lockShape() {
    if (document.fullscreenElement && screen.orientation && screen.orientation.lock)
      screen.orientation.lock(wanted === "landscape" ? "landscape" : "portrait").catch(() => {});
  }
  window.addEventListener("resize", checkShape);

  full.addEventListener("click", () => {
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (request) Promise.resolve(request.call(root, {navigationUI: "hide"})).then(lockShape).catch(() => {});
  });
  document.addEventListener("fullscreenchange", () => {
    showFullScreenButton();
    lockShape();
  });
  showFullScreenButton();

  // The store's folder is copied to IndexedDB after each write the game commits and when the page
  // is hidden; one copy at a time, and a write during a copy is followed by another.
  let saving = false;
  let saveAgain = false;
  function save() {
    if (!window.Module || !Module.FS) return;
    if (saving) {
      saveAgain = true;
      return;
    }
    saving = true;
    Module.FS.syncfs(false, (err) => {
      saving = false;
      if (err) console.log("splitrace: could not save the settings store to the browser's storage: " + err);
      if (saveAgain) {
        saveAgain = false;
        save();
      }
    });
  }
  document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") save(); });
  window.addEventListener("pagehide", save);

  function start(options) {
    window.Module = {
      canvas,
      arguments: options.args,
      // Everything the desktop game prints, standard output and error alike, one console line each.
      print: (line) => console.log(line),
      printErr: (line) => console.log(line),
      splitraceSave: save,
      splitraceSaving: () => saving || saveAgain,
      splitraceWants: (shape) => {
        wanted = shape;
        checkShape();
        lockShape();
      },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir(dataDir);
        FS.mount(FS.filesystems.IDBFS, {}, dataDir);
        Module.addRunDependency("storage");
        FS.syncfs(true, (err) => {
          if (err) console.log("splitrace: could not read the browser's storage: " + err);
          Module.removeRunDependency("storage");
        });
        if (options.script) {
          Module.addRunDependency("script");
          fetch(options.script).then((r) => {
            if (!r.ok) throw new Error(r.status + " " + r.statusText);
            return r.text();
          }).then((text) => {
            FS.mkdir("/scripts");
            FS.writeFile("/scripts/" + options.script, text);
          }).catch((e) => console.log("splitrace: cannot fetch the script " + options.script + ": " + e.message))
            .finally(() => Module.removeRunDependency("script"));
        }
      }],
      onRuntimeInitialized: () => { status.classList.remove("shown"); },
      onAbort: (what) => say("Splitrace stopped: " + what),
    };
    const script = document.createElement("script");
    script.src = "splitrace.js";
    script.onerror = () => say("Splitrace could not be loaded.");
    document.body.appendChild(script);
  }

  let options;
  try {
    options = gameArguments(location.search);
  } catch (e) {
    console.log("splitrace: " + e.message);
    say(e.message);
    return;
  }

  // One tab at a time on the store: a second one says so and waits for the first to close.
  if (navigator.locks) {
    navigator.locks.request("splitrace-store", {ifAvailable: true}, (lock) => {
      if (lock) {
        start(options);
        return new Promise(() => {});  // held for the life of the page
      }
      console.log("splitrace: the game is open in another tab; waiting for it to close");
      say("Splitrace is open in another tab. It starts here when that tab is closed.");
      navigator.locks.request("splitrace-store", () => {
        start(options);
        return new Promise(() => {});
      });
      return undefined;
    });
  } else {
    start(options);
  }

  // Offline starts after the first visit; a new build's worker takes over and the page reloads once.
  if ("serviceWorker" in navigator && window.isSecureContext) {
    const hadWorker = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", () => { if (hadWorker) location.reload(); });
    // Looked for at every start: a new build served is a new worker.
    navigator.serviceWorker.register("sw.js").then((registration) => registration.update())
      .catch((e) => console.log("splitrace: no offline start: " + e.message));
  }
})();
