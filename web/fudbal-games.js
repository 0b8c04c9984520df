// The games the page keeps, as the window keeps them: every game played
// here is recorded (the same text file that the native --record writes),
// and the last 40 stay in the browser's IndexedDB, listed with their date,
// length and the last match's teams and score. One can be watched again, downloaded, or shared as a link
// whose fragment (never sent to a server) carries the recording,
// compressed. A recording file can be loaded and watched too. Loaded
// before fudbal-page.js, which asks it for the run's input.
'use strict';

(function () {
  const KEPT_GAMES = 40;
  const DB_NAME = 'fudbal', STORE = 'games';
  // Where the page's run writes its recording, and reads one to watch.
  const RECORDING = '/games/recording.txt';
  const WATCHED = '/games/watched.txt';
  const REPLAY_FRAGMENT = '#replay=';
  // A recording to watch after the page reloads, kept for this tab only.
  const WATCH_NEXT = 'fudbal.watch';
  // The longest recording the page reads (a day of play is far less).
  const LONGEST_RECORDING = 8 << 20;

  function openDb() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DB_NAME, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: 'id' });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  async function withStore(mode, act) {
    const db = await openDb();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const result = act(tx.objectStore(STORE));
      tx.oncomplete = () => { db.close(); resolve(result.result === undefined ? result : result.result); };
      tx.onerror = () => { db.close(); reject(tx.error); };
    });
  }
  const allGames = () => withStore('readonly', (s) => s.getAll());

  // The recording's length: the time of its last line, in ms.
  function lengthMs(text) {
    const times = text.match(/^\d+/gm);
    return times ? Number(times[times.length - 1]) : 0;
  }

  // ---- the recording as a link: deflate, then base64url
  async function squeeze(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let binary = '';
    for (const b of bytes) binary += String.fromCharCode(b);
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  async function unsqueeze(code) {
    const binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const text = await new Response(stream).text();
    if (text.length > LONGEST_RECORDING) throw new Error('the recording is too long');
    return text;
  }

  let thisGame = null;  // {id, started, teams, score} of the game being recorded here
  let readRecording = null;

  const games = {
    // The run's input for this visit: a replay link's or a loaded game's
    // recording to watch, else the player's own game, recorded. Gives
    // {args, files, watching}.
    async input(options) {
      let text = null;
      if (location.hash.startsWith(REPLAY_FRAGMENT)) {
        text = await unsqueeze(location.hash.slice(REPLAY_FRAGMENT.length));
      } else if (sessionStorage.getItem(WATCH_NEXT) !== null) {
        text = sessionStorage.getItem(WATCH_NEXT);
        sessionStorage.removeItem(WATCH_NEXT);
      }
      if (text !== null) return { args: [...options, '--watch-replay', WATCHED], files: { [WATCHED]: text }, watching: true };
      if (options.some((o) => ['--record', '--script', '--headless', '--watch-replay'].includes(o))) {
        return { args: options, files: {}, watching: false };
      }
      const started = new Date();
      thisGame = { id: started.toISOString(), started: started.getTime() };
      return { args: [...options, '--record', RECORDING], files: { [RECORDING]: '' }, watching: false };
    },
    // A trace line of the run: a match's teams, a goal's score.
    traceLine(line) {
      if (!thisGame) return;
      if (line.ev === 'screen' && line.name === 'match' && Array.isArray(line.names)) {
        thisGame.teams = line.names.map(String);
        thisGame.score = [0, 0];
      } else if (line.ev === 'goal' && Array.isArray(line.score)) {
        thisGame.score = line.score.map(Number);
      }
    },
    // How the page reads the recording as it stands.
    readWith(read) { readRecording = read; },
    // Keeps this visit's game as recorded so far (when it has any input),
    // and lets the oldest go beyond the last 40.
    async keep() {
      if (!thisGame || !readRecording) return;
      const text = readRecording(RECORDING);
      if (!/^\d/m.test(text)) return;
      const game = { ...thisGame, text, ms: lengthMs(text) };
      const kept = (await allGames()).sort((a, b) => a.started - b.started);
      await withStore('readwrite', (s) => {
        s.put(game);
        const others = kept.filter((g) => g.id !== game.id);
        for (const old of others.slice(0, Math.max(0, others.length + 1 - KEPT_GAMES))) s.delete(old.id);
        return {};
      });
    },
    // The kept games, the newest first.
    async list() {
      return (await allGames()).sort((a, b) => b.started - a.started);
    },
    // Watches `text` (a recording) after the page reloads.
    watch(text) {
      sessionStorage.setItem(WATCH_NEXT, text);
      location.hash = '';
      location.reload();
    },
    // A link to this page that plays `text` back.
    async link(text) {
      return location.href.replace(/#.*$/, '') + REPLAY_FRAGMENT + await squeeze(text);
    },
    // Saves `text` as a file named for the game's start.
    download(text, started) {
      const stamp = new Date(started).toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      link.download = `fudbal-${stamp}.txt`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    },
    LONGEST_RECORDING,
  };
  window.fudbalGames = games;
})();
