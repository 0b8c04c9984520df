// The page around fudbal: the canvas, the keyboard, the sound, the game
// controllers and full screen, handed to the game (fudbal.js) through the
// functions it exports; and the hooks a test drives the page through
// (window.fudbal). Loaded before fudbal.js, which picks up `Module`.
//
// The address may carry the game's options, e.g. ?options=--integer-scale
// (spaces between them). With ?test the game waits for window.fudbal.start.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const testMode = params.has('test');
  const canvas = document.getElementById('screen');
  const screen2d = canvas.getContext('2d', { alpha: false });
  const area = document.getElementById('area');
  const status = document.getElementById('status');
  const soundNote = document.getElementById('sound');
  const fullNote = document.getElementById('full-note');

  // Samples the game renders per audio block: 23 ms at 44100 a second.
  const AUDIO_BLOCK = 1024;
  // Where the page keeps its settings in localStorage.
  const SETTINGS_KEY = 'fudbal.settings';
  // Bytes from the start of the game's key buffer to the key's text.
  const KEY_TEXT_AT = 64;
  // The standard mapping's buttons the page reads beyond the two fire
  // buttons: the D-pad, Back (Select) and Start, and the other face buttons.
  const PAD = { x: 2, y: 3, back: 8, start: 9, up: 12, down: 13, left: 14, right: 15 };
  // What Start and the other buttons of the first controller are on each
  // screen before the match: the keys that lead on, so that a controller
  // alone can pass them (the graphics question takes VGA).
  const PAD_KEYS = {
    joystick: { start: 'Enter' },
    adapter: { start: 'KeyV' },
    setup: { start: 'Enter', back: 'F1', x: 'F2', y: 'F3' },
  };

  let ready = false;
  let running = false;
  // A key has been pressed on a keyboard: the touch controls step aside.
  let keyboardUsed = false;
  let audio = null;
  // The game's wait in progress: calling it ends the wait (null: none).
  let endWait = null;
  let paintAsked = false;
  // The game's screen, as it last said ("joystick", "adapter", "setup",
  // "match"; "" before the first).
  let screenName = '';
  // A game controller has shown itself (the Gamepad API's event).
  let padsAnnounced = false;
  // The game's waits and the page's paints so far, for tests of an idle page.
  const counts = { waits: 0, paints: 0 };
  let resolveReady, resolveFinished;
  const readyPromise = new Promise((resolve) => { resolveReady = resolve; });
  const finishedPromise = new Promise((resolve) => { resolveFinished = resolve; });
  const snapshots = [];
  // The program's last lines on stderr, for the page to show.
  const errorLines = [];
  const progress = document.getElementById('progress');
  // A page opened as a file cannot load its program: browsers fetch
  // nothing from file:// addresses.
  const FROM_A_FILE = 'The game has to come from a web server, not from a file. In its folder run ' +
    '"python3 -m http.server -b 127.0.0.1 8000" and open http://127.0.0.1:8000/ .';
  if (location.protocol === 'file:') status.textContent = FROM_A_FILE;
  // A failure of the page itself is said on it too.
  window.addEventListener('error', (e) => {
    if (location.protocol === 'file:') {
      status.textContent = FROM_A_FILE;
    } else if (e.target && e.target.tagName === 'SCRIPT') {
      status.textContent = `The game's file ${e.target.getAttribute('src')} could not be loaded. Reload the page to try again.`;
    } else if (!running) {
      status.textContent = 'The page failed: ' + e.message;
    }
  }, true);
  // When the first picture reached the canvas, in ms since the page began
  // to load (for the performance figures).
  let firstPictureMs = null;

  // ---- what the game asks of the page
  const page = {
    putPicture(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      screen2d.putImageData(new ImageData(pixels, width, height), 0, 0);
      if (firstPictureMs === null) firstPictureMs = performance.now();
    },
    putMessage(which, rgba, x, y, width, height) {
      const line = lines[which];
      line.hidden = width === 0;
      if (width === 0) return;
      line.width = width;
      line.height = height;
      line.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
      placeBox(line, x, y, width, height);
    },
    placeCanvas(x, y, width, height) {
      placeBox(canvas, x, y, width, height);
    },
    readGamepads(state) {
      state.fill(0);
      // Asking the browser for its controllers sets it polling them, a
      // share of a core all along: not before one has shown itself.
      if (!padsAnnounced) return;
      const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter((p) => p && p.connected) : [];
      pads.slice(0, 2).forEach((pad, i) => {
        const held = (n) => pad.buttons.length > n && pad.buttons[n].pressed;
        const at = 5 * i;
        state[at] = 1;
        state[at + 1] = pad.axes.length > 0 ? pad.axes[0] : 0;
        state[at + 2] = pad.axes.length > 1 ? pad.axes[1] : 0;
        // The standard mapping's D-pad steers as the left stick does.
        if (pad.mapping === 'standard') {
          if (held(PAD.left) !== held(PAD.right)) state[at + 1] = held(PAD.left) ? -1 : 1;
          if (held(PAD.up) !== held(PAD.down)) state[at + 2] = held(PAD.up) ? -1 : 1;
        }
        state[at + 3] = held(0) ? 1 : 0;
        state[at + 4] = held(1) ? 1 : 0;
      });
    },
    wait(ms) {
      ++counts.waits;
      return new Promise((resolve) => {
        const timer = ms >= 0 ? setTimeout(() => done(), ms) : null;
        const done = () => {
          clearTimeout(timer);
          endWait = null;
          resolve();
        };
        endWait = done;
      });
    },
    screen(name) {
      screenName = name;
      listenForPads(name);
      document.body.dataset.screen = name;
      window.dispatchEvent(new CustomEvent('fudbal-screen', { detail: name }));
    },
    traceLine(text) {
      try {
        window.fudbalGames.traceLine(JSON.parse(text));
      } catch { /* not a line the list needs */ }
    },
    askPaint() {
      if (paintAsked) return;
      paintAsked = true;
      requestAnimationFrame(paint);
    },
    audioRuns(runs) {
      if (!audio) return;
      audio.resting = !runs;
      if (runs) audio.context.resume(); else audio.context.suspend();
    },
    networkStatus(text) {
      window.fudbalNet.status(text);
    },
    takeSnapshot(name) {
      snapshots.push({ name, url: canvas.toDataURL('image/png') });
    },
    finished(code) {
      running = false;
      // A refused option or file, a failed run: the program's own words.
      const told = errorLines.filter((l) => l.startsWith('fudbal') || /^\S+: /.test(l)).slice(-4).join(' ');
      status.textContent = window.fudbalNet.ended(code) || (code === 0 ? 'The game has ended. Reload the page to play again.'
        : `The game stopped: ${told || 'code ' + code}. Reload the page to try again.`);
      resolveFinished(code);
    },
  };

  // ---- the picture's place: the window's rules, in device pixels
  // The lines the game draws over the picture: at its foot, at its head.
  const lines = [document.getElementById('line-foot'), document.getElementById('line-head')];
  function placeBox(element, x, y, width, height) {
    const ratio = window.devicePixelRatio || 1;
    element.style.left = x / ratio + 'px';
    element.style.top = y / ratio + 'px';
    element.style.width = width / ratio + 'px';
    element.style.height = height / ratio + 'px';
  }
  function fit() {
    if (!ready) return;
    const ratio = window.devicePixelRatio || 1;
    Module._fudbal_fit(Math.round(area.clientWidth * ratio), Math.round(area.clientHeight * ratio));
  }

  function paint() {
    paintAsked = false;
    ++counts.paints;
    if (running) Module._fudbal_present();
  }

  // The page has told the game something: a wait in progress ends, so that
  // the game sees it now.
  function wakeGame() {
    if (endWait) endWait();
  }

  // ---- sound: browsers allow it only after a key press or click
  // Where the page is a secure context (https, or this machine) its samples
  // go through an AudioWorklet (web/fudbal-audio.js); elsewhere, e.g. over
  // plain http on the local network, worklets do not exist and a
  // ScriptProcessorNode, which chromium calls deprecated, takes its place.
  function startAudio() {
    if (audio || !ready) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      soundNote.textContent = 'This browser has no Web Audio: the game is silent.';
      return;
    }
    const context = new Context({ sampleRate: 44100 });
    const analyser = context.createAnalyser();
    analyser.connect(context.destination);
    audio = { context, analyser, resting: false, kind: 'starting' };
    context.onstatechange = tellSound;
    const started = (node, kind) => {
      node.connect(analyser);
      audio.kind = kind;
      Module._fudbal_audio_started(AUDIO_BLOCK);
      wakeGame();
      tellSound();
    };
    if (window.isSecureContext && context.audioWorklet) {
      context.audioWorklet.addModule(fileName('fudbal-audio.js')).then(() => {
        const node = new AudioWorkletNode(context, 'fudbal-speaker',
          { numberOfInputs: 0, outputChannelCount: [1], processorOptions: { block: AUDIO_BLOCK } });
        node.port.onmessage = (e) => {
          const block = new Float32Array(e.data);
          fillBlock(block);
          node.port.postMessage(block, [block.buffer]);
        };
        started(node, 'worklet');
      }, (error) => {
        audio.kind = 'failed';
        soundNote.textContent = 'The sound could not start (' + error.message + ').';
      });
    } else {
      const node = context.createScriptProcessor(AUDIO_BLOCK, 1, 1);
      node.onaudioprocess = (e) => fillBlock(e.outputBuffer.getChannelData(0));
      started(node, 'script');
    }
    context.resume();
  }

  function fillBlock(out) {
    const at = Module._fudbal_audio(out.length) >> 1;
    const samples = Module.HEAP16.subarray(at, at + out.length);
    for (let i = 0; i < out.length; ++i) out[i] = samples[i] / 32768;
  }

  // The sound line says what the audio context does.
  function tellSound() {
    if (!audio || audio.kind === 'failed') return;
    const state = audio.context.state;
    let text, on = false;
    if (audio.kind === 'starting') {
      text = 'The sound is starting…';
    } else if (state === 'running') {
      text = 'Sound on.';
      on = true;
    } else if (state === 'suspended' && (audio.resting || document.hidden)) {
      text = 'Sound on (resting while the game is silent).';
      on = true;
    } else if (state === 'suspended') {
      text = 'The browser holds the sound back: click or press a key.';
    } else {
      text = 'The sound has stopped (' + state + ').';
    }
    soundNote.textContent = text;
    soundNote.className = on ? 'on' : '';
  }

  // The loudest sample the page's audio put out in its last block (0..1).
  function audioLevel() {
    if (!audio) return 0;
    const data = new Float32Array(audio.analyser.fftSize);
    audio.analyser.getFloatTimeDomainData(data);
    return data.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
  }

  // ---- keyboard
  // Tells the game of a key at position `code` (KeyboardEvent.code) that
  // typed `text`: true when it is one of the game's keys.
  function tellKey(code, text, down, repeat, command) {
    if (!ready) return false;
    const names = Module._fudbal_key_names();
    Module.stringToUTF8(code, names, KEY_TEXT_AT);
    Module.stringToUTF8(text, names + KEY_TEXT_AT, KEY_TEXT_AT);
    const taken = Module._fudbal_key(down ? 1 : 0, repeat ? 1 : 0, command ? 1 : 0) === 1;
    if (taken) wakeGame();
    return taken;
  }

  // The key a character is typed with on a US keyboard; any other letter
  // comes with the A key, the game taking the character it typed.
  function typedCode(what) {
    if (/^[a-z]$/i.test(what)) return 'Key' + what.toUpperCase();
    if (/^[0-9]$/.test(what)) return 'Digit' + what;
    return { ' ': 'Space', '.': 'Period', '-': 'Minus', ',': 'Comma', "'": 'Quote' }[what] ||
      (Array.from(what).length === 1 ? 'KeyA' : what);
  }

  // A key pressed and let go at once, as the page's buttons and a
  // controller's Start give it.
  function tapKey(code) {
    window.fudbal.press(code, true);
    window.fudbal.press(code, false);
  }

  // Keys the browser keeps: with Ctrl, Alt or Meta held (its commands),
  // reload and its tools, Shift+Tab to the page's buttons, and on a button
  // of the page the keys that use it and move on.
  const CONTROL_KEYS = new Set(['Tab', 'Enter', 'NumpadEnter', 'Space', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight']);
  function browsersKey(e) {
    if (e.ctrlKey || e.metaKey || (e.altKey && !e.getModifierState('AltGraph'))) return true;
    if (e.code === 'F5' || e.code === 'F12' || (e.code === 'Tab' && e.shiftKey)) return true;
    if (gamesDialog.open) return true;
    return onControl() && CONTROL_KEYS.has(e.code);
  }
  function onControl() {
    const at = document.activeElement;
    return at !== null && at !== document.body && at !== area && at.closest('header, #touch, dialog') !== null;
  }

  // The touch controls' choice is kept with the settings: a keyboard's
  // key puts them aside, a finger on the game area brings them back.
  function usedKeyboard(on = true) {
    if (keyboardUsed === on) return;
    keyboardUsed = on;
    document.body.classList.toggle('keyboard', on);
    settings.keyboard = on;
    saveSettings(settings);
  }

  // Keys the game took on their way down, whose release it takes too.
  const keysTaken = new Set();
  window.addEventListener('keydown', (e) => {
    // The names' text field has the device's keyboard, whose letters come
    // as text (web/fudbal-touch.js).
    // The relay's address is typed as text, not played.
    if (e.target.id === 'name-input' || e.target.id === 'relay-address') return;
    startAudio();
    usedKeyboard();
    if (browsersKey(e)) return;
    const own = PAGE_KEYS[e.code];
    if (own && !(e.code === 'Tab' && onControl())) {
      e.preventDefault();
      if (!e.repeat) own(true);
      return;
    }
    const text = Array.from(e.key).length === 1 ? e.key : '';
    if (tellKey(e.code, text, true, e.repeat, false)) {
      keysTaken.add(e.code);
      e.preventDefault();
    }
  });
  window.addEventListener('keyup', (e) => {
    if (e.code === 'Tab') setFast(false);
    if (!keysTaken.delete(e.code)) return;
    tellKey(e.code, '', false, false, false);
    e.preventDefault();
  });
  window.addEventListener('blur', () => {
    keysTaken.clear();
    setFast(false);
    if (!ready) return;
    Module._fudbal_focus_lost();
    wakeGame();
  });
  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch' && area.contains(e.target)) usedKeyboard(false);
    startAudio();
    if (audio && audio.context.state === 'suspended' && !audio.resting) audio.context.resume();
  });

  // ---- game controllers: the Gamepad API tells nothing of a button or a
  // stick, so while a controller is there the page looks at each frame and
  // wakes the game when something changed. A controller shows itself with
  // its first button press.
  let padsSeen = '';
  let watchingPads = false;
  function padsNow() {
    const state = new Float32Array(10);
    page.readGamepads(state);
    return state.join(',');
  }
  let padButtonsHeld = {};
  function watchPads() {
    const now = padsNow();
    if (now !== padsSeen) {
      padsSeen = now;
      wakeGame();
    }
    padKeys();
    watchingPads = navigator.getGamepads && Array.from(navigator.getGamepads()).some((p) => p && p.connected);
    if (watchingPads) requestAnimationFrame(watchPads);
  }
  // The first controller's Start and other buttons as the keys of the
  // screen before the match, each on its press.
  function padKeys() {
    const pad = Array.from(navigator.getGamepads()).find((p) => p && p.connected && p.mapping === 'standard');
    const keys = PAD_KEYS[screenName] || {};
    const held = {};
    for (const [name, button] of Object.entries(PAD)) {
      held[name] = pad !== undefined && pad.buttons.length > button && pad.buttons[button].pressed;
      if (held[name] && !padButtonsHeld[name] && keys[name]) tapKey(keys[name]);
    }
    padButtonsHeld = held;
  }
  function padConnected() {
    padsAnnounced = true;
    startAudio();
    if (!watchingPads) watchPads();
  }
  // The browser polls its controllers while a page listens for them, a
  // share of a core all along. The game looks for its sticks on the
  // joystick screen alone: past it with none announced, nothing a
  // controller did would reach the game, so the page stops listening until
  // the joystick screen comes again.
  function listenForPads(screen) {
    if (screen === 'joystick' || screen === '' || padsAnnounced) {
      window.addEventListener('gamepadconnected', padConnected);
    } else {
      window.removeEventListener('gamepadconnected', padConnected);
    }
  }
  listenForPads('');

  // ---- a hidden page stops the game and its sound
  document.addEventListener('visibilitychange', () => {
    if (!ready) return;
    Module._fudbal_visible(document.hidden ? 0 : 1);
    wakeGame();
    if (audio && document.hidden) audio.context.suspend();
    if (audio && !document.hidden && !audio.resting) audio.context.resume();
  });

  // ---- the player's controls, as the window's keys: none of them is a
  // key of the game's, and the game never sees them
  const settings = loadSettings();
  if (settings.keyboard) {
    keyboardUsed = true;
    document.body.classList.add('keyboard');
  }
  let paused = false, fast = false;
  let messageTimer = null;
  function say(text) {
    showLine(text);
    clearTimeout(messageTimer);
    // The latest word for a while, then the lasting state's.
    if (text) messageTimer = setTimeout(() => showLine(paused ? PAUSED : fast ? FAST : ''), 2000);
  }
  // The line at the picture's foot, and the same words for screen readers.
  const MESSAGE_BYTES = 255;
  function showLine(text) {
    document.getElementById('message').textContent = text;
    if (!ready) return;
    Module.stringToUTF8(text, Module._fudbal_message_text(), MESSAGE_BYTES + 1);
    Module._fudbal_message();
  }
  const PAUSED = 'Paused: F9 or the Pause button goes on.';
  const FAST = 'Fast forward';
  function setPaused(on) {
    if (!ready || on === paused) return;
    if (window.fudbalNet.linked) {
      say('A network game goes on at both players\' pace: no pause.');
      return;
    }
    paused = on;
    Module._fudbal_pause(on ? 1 : 0);
    wakeGame();
    document.getElementById('pause').setAttribute('aria-pressed', String(on));
    document.getElementById('pause').textContent = on ? 'Go on' : 'Pause';
    say(on ? PAUSED : '');
  }
  function setFast(on) {
    if (!ready || on === fast || window.fudbalNet.linked) return;
    fast = on;
    Module._fudbal_fast_forward(on ? 1 : 0);
    wakeGame();
    say(on ? FAST : paused ? PAUSED : '');
  }
  function applyVolume() {
    if (!ready) return;
    Module._fudbal_volume(settings.muted ? 0 : settings.volume);
    document.getElementById('mute').setAttribute('aria-pressed', String(settings.muted));
    document.getElementById('mute').textContent = settings.muted ? 'Sound on' : 'Mute';
  }
  function setVolume(volume, muted) {
    settings.volume = Math.max(0, Math.min(100, volume));
    settings.muted = muted;
    applyVolume();
    saveSettings(settings);
    say(muted ? 'Sound off' : `Volume ${settings.volume} %`);
  }
  const VOLUME_STEP = 10;
  // A PNG of the picture at the adapter's own size, as a download.
  function screenshot() {
    if (!ready) return;
    Module._fudbal_present();
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
    const name = `fudbal-${stamp}.png`;
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      say(`Screenshot ${canvas.width} x ${canvas.height}: ${name}`);
    }, 'image/png');
  }
  // The page's own keys: each is given true when pressed (Tab false too,
  // when let go).
  const PAGE_KEYS = {
    F9: () => setPaused(!paused),
    Pause: () => setPaused(!paused),
    Tab: (down) => setFast(down),
    F6: () => setVolume(settings.volume, !settings.muted),
    F7: () => setVolume(settings.volume - VOLUME_STEP, false),
    F8: () => setVolume(settings.volume + VOLUME_STEP, false),
    PrintScreen: screenshot,
    F11: toggleFullScreen,
  };

  // ---- full screen: the game area alone
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (area.requestFullscreen) {
      area.requestFullscreen().catch(() => {});
    }
  }
  // A button clicked with the mouse gives the keyboard back to the game;
  // one used from the keyboard keeps it, to go on from there.
  function button(id, action) {
    document.getElementById(id).addEventListener('click', (e) => {
      action();
      if (e.detail > 0) e.currentTarget.blur();
    });
  }
  button('full', toggleFullScreen);
  button('pause', () => setPaused(!paused));
  button('mute', () => setVolume(settings.volume, !settings.muted));
  button('softer', () => setVolume(settings.volume - VOLUME_STEP, false));
  button('louder', () => setVolume(settings.volume + VOLUME_STEP, false));
  button('shot', screenshot);
  // Fast forward lasts while the button is held, by a finger, the mouse or
  // Space or Enter on it.
  const fastButton = document.getElementById('fast');
  fastButton.addEventListener('pointerdown', (e) => {
    fastButton.setPointerCapture(e.pointerId);
    setFast(true);
  });
  for (const end of ['pointerup', 'pointercancel']) fastButton.addEventListener(end, () => setFast(false));
  fastButton.addEventListener('keydown', (e) => {
    if ((e.code === 'Space' || e.code === 'Enter') && !e.repeat) setFast(true);
  });
  fastButton.addEventListener('keyup', (e) => {
    if (e.code === 'Space' || e.code === 'Enter') setFast(false);
  });
  // In full screen Esc is the browser's way out; where the Keyboard Lock
  // API exists it is the game's again, and holding it leaves full screen.
  document.addEventListener('fullscreenchange', () => {
    const full = document.fullscreenElement !== null;
    const lock = navigator.keyboard && navigator.keyboard.lock;
    if (full && lock) navigator.keyboard.lock(['Escape']).catch(() => {});
    if (!full && lock) navigator.keyboard.unlock();
    fullNote.textContent = !full ? '' : lock ? 'Hold Esc, or press F11, to leave full screen.'
      : 'Esc leaves full screen in this browser (F11 too); the game\'s Esc works outside it.';
    fit();
  });
  // The game area changes with the window and with the header above it
  // (its lines wrap as their text changes).
  if (window.ResizeObserver) new ResizeObserver(fit).observe(area); else window.addEventListener('resize', fit);

  // ---- settings kept between visits (localStorage; a browser that keeps
  // nothing plays with the first settings)
  function loadSettings() {
    const first = { volume: 100, muted: false };
    try {
      const kept = JSON.parse(localStorage.getItem(SETTINGS_KEY) || '{}');
      return {
        volume: Number.isInteger(kept.volume) && kept.volume >= 0 && kept.volume <= 100 ? kept.volume : first.volume,
        muted: kept.muted === true,
        keyboard: kept.keyboard === true,
        options: typeof kept.options === 'string' ? kept.options : '',
        relay: typeof kept.relay === 'string' && window.fudbalNet.relayAddress(kept.relay) ? kept.relay : '',
      };
    } catch {
      return first;
    }
  }
  function saveSettings(values) {
    try {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(values));
    } catch { /* private browsing, or storage full: kept for this visit only */ }
  }

  // ---- the games kept
  const keepGame = () => window.fudbalGames.keep().catch(() => {});
  window.addEventListener('fudbal-screen', keepGame);
  window.addEventListener('pagehide', keepGame);
  document.addEventListener('visibilitychange', () => { if (document.hidden) keepGame(); });
  const gamesDialog = document.getElementById('games-dialog');
  function minutes(ms) {
    const s = Math.round(ms / 1000);
    return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
  }
  async function showGames() {
    await keepGame();
    const list = document.getElementById('games-list');
    list.replaceChildren();
    for (const game of await window.fudbalGames.list().catch(() => [])) {
      const item = document.createElement('li');
      const match = game.teams ? `, ${game.teams[0]} ${game.score[0]} : ${game.score[1]} ${game.teams[1]}` : '';
      item.textContent = `${new Date(game.started).toLocaleString()}, ${minutes(game.ms)}${match} `;
      const act = (label, action) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', action);
        item.append(b);
      };
      act('Watch', () => window.fudbalGames.watch(game.text));
      act('Download', () => window.fudbalGames.download(game.text, game.started));
      act('Link', async () => {
        const field = document.getElementById('games-link');
        field.value = await window.fudbalGames.link(game.text);
        document.getElementById('games-link-line').hidden = false;
        field.select();
      });
      list.append(item);
    }
    if (!gamesDialog.open) gamesDialog.showModal();
  }
  button('games', () => { showGames(); });

  // ---- hosting through a relay: its address kept with the settings, the
  // game started by a reload at #host (web/fudbal-net.js)
  const relayField = document.getElementById('relay-address');
  relayField.value = settings.relay;
  document.getElementById('host-form').addEventListener('submit', (e) => {
    e.preventDefault();
    const relay = relayField.value.trim();
    if (!window.fudbalNet.relayAddress(relay)) {
      say('A relay\'s address is its name or address and port, as NAME:PORT.');
      return;
    }
    settings.relay = relay;
    saveSettings(settings);
    location.hash = '#host';
    location.reload();
  });
  document.getElementById('games-load').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    if (file.size > window.fudbalGames.LONGEST_RECORDING) {
      say('That file is too long to be a recording.');
      return;
    }
    window.fudbalGames.watch(await file.text());
  });

  // ---- the run
  // Starts the game with `args` (the command line's options) after writing
  // `files` (path: text) into its file system.
  function start(args, files) {
    if (running) throw new Error('the game is already running');
    for (const [path, text] of Object.entries(files || {})) {
      const folder = path.slice(0, path.lastIndexOf('/'));
      if (folder) Module.FS.mkdirTree(folder);
      Module.FS.writeFile(path, text);
    }
    running = true;
    status.textContent = '';
    fit();
    applyVolume();
    Module.callMain(args || []);
    return finishedPromise;
  }

  // The build's names of the site's files, with their hashes (none when
  // the page is served straight from web/ and the program's folder).
  const FILES = window.FUDBAL_FILES || {};
  const fileName = (name) => FILES[name] || name;

  // Installed and offline after the first visit: the service worker keeps
  // the site's files. A scripted test's page does without.
  if ('serviceWorker' in navigator && window.isSecureContext && !testMode && location.protocol !== 'file:') {
    navigator.serviceWorker.register('fudbal-sw.js').catch(() => {});
  }

  window.Module = {
    page,
    locateFile: (name) => fileName(name),
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => {
      errorLines.push(text);
      if (errorLines.length > 20) errorLines.shift();
      window.fudbalNet.programLine(text);
      console.error(text);
    },
    // The packed data's download, as Emscripten tells it: "... (got/all)".
    setStatus(text) {
      const got = /\((\d+)\/(\d+)\)/.exec(text);
      if (!got) return;
      progress.max = Number(got[2]);
      progress.value = Number(got[1]);
    },
    onAbort(what) {
      running = false;
      progress.hidden = true;
      status.textContent = location.protocol === 'file:' ? FROM_A_FILE
        : 'The game could not run (' + what + '). Reload the page to try again.';
    },
    onRuntimeInitialized() {
      ready = true;
      progress.hidden = true;
      resolveReady();
      if (testMode) {
        status.textContent = '';
        return;
      }
      // The options the address gives are kept for the visits without any.
      if (params.has('options')) {
        settings.options = params.get('options');
        saveSettings(settings);
      }
      const options = (settings.options || '').split(' ').filter((o) => o);
      window.fudbalGames.readWith((file) => Module.FS.readFile(file, { encoding: 'utf8' }));
      window.fudbalGames.input(options).then(({ args, files, watching }) => {
        document.getElementById('watching').hidden = !watching;
        start([...args, ...window.fudbalNet.args(settings.relay)], files);
      }, (error) => {
        status.textContent = 'The replay link could not be read (' + error.message + ').';
      });
    },
  };

  window.fudbal = {
    ready: readyPromise,
    start,
    finished: finishedPromise,
    readFile: (path) => Module.FS.readFile(path, { encoding: 'utf8' }),
    snapshots,
    audioLevel,
    firstPictureMs: () => firstPictureMs,
    // A key of the game's held (true) or let go, as from the page's controls.
    press: (code, down) => tellKey(code, down && /^Key[A-Z]$/.test(code) ? code.slice(3).toLowerCase() : '', down,
      false, false),
    // A character typed (a letter of a name) or a key named as the DOM
    // names it ("Backspace"), pressed and let go at the key of its code.
    type: (what) => {
      const code = typedCode(what);
      tellKey(code, Array.from(what).length === 1 ? what : '', true, false, false);
      tellKey(code, '', false, false, false);
    },
    counts: () => ({ ...counts }),
    audioState: () => (audio ? audio.context.state : 'none'),
    clockRate: () => (ready ? Module._fudbal_clock_rate() : 1),
    message: () => document.getElementById('message').textContent,
    machineMs: () => (ready ? Module._fudbal_machine_ms() : 0),
  };
})();
