// The page side of the program in a browser: the canvas, the queue of browser events that the
// program reads whenever it waits for or polls a key, the program's folder in the browser's
// storage, downloads of the files it writes, and files dropped onto the page.
//
// Loaded before the program (emcc --pre-js); everything hangs off Module.nozzle.
"use strict";

var Module = typeof Module !== "undefined" ? Module : {};

Module.nozzle = (function () {
  // Event kinds, in the order the program numbers them.
  const KEY_DOWN = 1, MOUSE_MOVE = 2, MOUSE_DOWN = 3, WHEEL = 4, RESIZE = 5, EXPOSE = 6;
  const CTRL = 1, SHIFT = 2, ALT = 4;
  const FOLDER = "/nozzle";

  const queue = [];
  let wake = null;
  let canvas = null;
  let context = null;
  let running = false;
  let seen = new Map();  // file name -> modification time already stored or offered
  let syncing = 0;       // writes of the folder to the browser's storage under way
  let keyAt = null;      // when the newest key arrived, until its frame is shown

  function push(event) {
    queue.push(event);
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  function canvasPoint(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * canvas.width / r.width),
            Math.floor((e.clientY - r.top) * canvas.height / r.height)];
  }

  // The canvas covers the page in device pixels, so high-density screens show it sharp.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(window.innerWidth * ratio));
    const h = Math.max(1, Math.round(window.innerHeight * ratio));
    if (canvas.width === w && canvas.height === h) return false;
    canvas.width = w;
    canvas.height = h;
    return true;
  }

  function modifiers(e) {
    return (e.ctrlKey ? CTRL : 0) | (e.shiftKey ? SHIFT : 0) | (e.altKey ? ALT : 0);
  }

  function onKeyDown(e) {
    if (!running) return;
    const letter = /^Key[A-Z]$/.test(e.code) ? e.code.charCodeAt(3) : 0;
    keyAt = performance.now();
    push({kind: KEY_DOWN, fields: [letter, modifiers(e)], text: e.key});
    e.preventDefault();
  }

  function onMouseDown(e) {
    if (!running) return;
    const point = canvasPoint(e);
    const button = e.button === 0 ? 0 : e.button === 1 ? 1 : e.button === 2 ? 2 : -1;
    const only = e.buttons === 4 && !e.ctrlKey && !e.shiftKey ? 1 : 0;
    push({kind: MOUSE_DOWN, fields: [button, point[0], point[1], only]});
    e.preventDefault();
  }

  function listen() {
    window.addEventListener("keydown", onKeyDown);
    canvas.addEventListener("mousemove", (e) => {
      if (running) push({kind: MOUSE_MOVE, fields: canvasPoint(e)});
    });
    canvas.addEventListener("mousedown", onMouseDown);
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    canvas.addEventListener("wheel", (e) => {
      if (!running) return;
      if (e.deltaY !== 0) push({kind: WHEEL, fields: [e.deltaY < 0 ? 1 : -1]});
      e.preventDefault();
    }, {passive: false});
    window.addEventListener("resize", () => {
      if (fitCanvas()) push({kind: RESIZE, fields: []});
    });
    document.addEventListener("visibilitychange", () => {
      if (!document.hidden) push({kind: EXPOSE, fields: []});
    });
    window.addEventListener("beforeunload", (e) => {
      if (running) e.preventDefault();
    });
    document.addEventListener("dragover", (e) => e.preventDefault());
    document.addEventListener("drop", (e) => {
      e.preventDefault();
      for (const file of e.dataTransfer.files) addFile(file);
    });
    const picker = document.getElementById("pick-file");
    if (picker) {
      picker.addEventListener("change", () => {
        for (const file of picker.files) addFile(file);
        picker.value = "";
      });
    }
  }

  // A file from the user's computer lands in the program's folder, where the file dialog
  // lists it.
  function addFile(file) {
    const name = file.name.replace(/[\/\\]/g, "_");
    file.arrayBuffer().then((data) => {
      FS.writeFile(FOLDER + "/" + name, new Uint8Array(data));
      seen.set(name, FS.stat(FOLDER + "/" + name).mtime.getTime());
      FS.syncfs(false, () => {});
      status("+ " + name);
    });
  }

  function status(text) {
    const line = document.getElementById("status");
    if (!line) return;
    line.textContent = text;
    line.hidden = false;
    clearTimeout(status.timer);
    status.timer = setTimeout(() => { line.hidden = true; }, 4000);
  }

  function listFiles() {
    const files = new Map();
    for (const name of FS.readdir(FOLDER)) {
      if (name === "." || name === "..") continue;
      const st = FS.stat(FOLDER + "/" + name);
      if (FS.isFile(st.mode)) files.set(name, st.mtime.getTime());
    }
    return files;
  }

  // Parameter files stay in the folder; everything else the program writes there (drawings,
  // printed sheets) is also handed to the browser as a download.
  function offerDownload(name) {
    if (/\.sop$/i.test(name) || /\.tmp$/i.test(name) || /\.zbf$/i.test(name)) return;
    const data = FS.readFile(FOLDER + "/" + name);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([data], {type: "application/octet-stream"}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    Module.nozzle.downloads.push(name);
  }

  return {
    canvas: null,
    downloads: [],

    // Before the program starts: the folder in the browser's storage is mounted and read.
    mountFolder() {
      FS.mkdir(FOLDER);
      FS.mount(IDBFS, {}, FOLDER);
      addRunDependency("nozzle-folder");
      FS.syncfs(true, () => {
        FS.chdir(FOLDER);
        seen = listFiles();
        removeRunDependency("nozzle-folder");
      });
    },

    open(title) {
      document.title = title.trim() || document.title;
      canvas = this.canvas = document.getElementById("screen");
      context = canvas.getContext("2d", {alpha: false});
      fitCanvas();
      listen();
      running = true;
      canvas.focus();
    },

    nextEvent(fieldsPtr, textPtr, capacity) {
      const e = queue.shift();
      if (!e) return 0;
      for (let i = 0; i < 5; ++i) HEAP32[(fieldsPtr >> 2) + i] = e.fields[i] || 0;
      stringToUTF8(e.text || "", textPtr, capacity);
      return e.kind;
    },

    // Resolves at the next browser event or after timeoutMs; meanwhile the page runs freely
    // and the program takes no processor time.
    waitForEvent(timeoutMs) {
      if (queue.length) return Promise.resolve();
      Module.nozzle.waiting = true;
      return new Promise((resolve) => {
        const timer = setTimeout(() => {
          wake = null;
          Module.nozzle.waiting = false;
          resolve();
        }, timeoutMs);
        wake = () => {
          clearTimeout(timer);
          Module.nozzle.waiting = false;
          resolve();
        };
      });
    },
    // For tests: the folder is in the browser's storage as the program left it.
    synced() { return syncing === 0; },
    // For tests: the program waits for a key with nothing queued.
    waiting: false,
    pending() { return queue.length; },

    show(rgbaPtr, w, h) {
      if (canvas.width !== w || canvas.height !== h) return;  // a resize is on its way
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgbaPtr, w * h * 4);
      context.putImageData(new ImageData(bytes.slice(), w, h), 0, 0);
      Module.nozzle.frames += 1;
      if (keyAt !== null) {
        Module.nozzle.keyToFrameMs = performance.now() - keyAt;
        keyAt = null;
      }
    },
    frames: 0,
    keyToFrameMs: 0,  // from the newest key to the first frame shown after it

    // Called whenever the program waits: what it wrote is stored, and new drawings offered.
    filesChanged() {
      const now = listFiles();
      let changed = false;
      now.forEach((time, name) => {
        if (seen.get(name) === time) return;
        changed = true;
        offerDownload(name);
      });
      if (changed || now.size !== seen.size) {
        syncing += 1;
        FS.syncfs(false, () => { syncing -= 1; });
      }
      seen = now;
    },

    canvasOrigin() {
      if (!canvas) return [0, 0];
      const r = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      return [Math.round((r.left + window.scrollX) * ratio),
              Math.round((r.top + window.scrollY) * ratio)];
    },

    showCursor(visible) {
      if (canvas) canvas.style.cursor = visible ? "default" : "none";
    },

    ended() {
      running = false;
      const end = document.getElementById("ended");
      if (end) end.hidden = false;
    },
  };
})();

Module.preRun = (Module.preRun || []).concat([() => Module.nozzle.mountFolder()]);

// The program ends by leaving its main function from inside a wait; the runtime marks that with
// an ExitStatus, which is the normal end and no error of the page.
window.addEventListener("unhandledrejection", (e) => {
  if (e.reason && e.reason.name === "ExitStatus") e.preventDefault();
});
window.addEventListener("error", (e) => {
  if (e.error && e.error.name === "ExitStatus") e.preventDefault();
});
