// A friend's game from a link: #join=CODE plays team 2 against the native
// fudbal that served this page (its host, team 1), #watch=CODE follows its
// game a few seconds behind; with @RELAY:PORT after the code, a game hosted
// through that relay. The game's code never leaves the browser: the
// fragment is not sent to the server, and the code only makes the key the
// game's messages are sealed with. What the network game waits for, its
// status line and why it ended are said in words on the page, from the
// program's own lines. Loaded before fudbal-page.js, which asks it for the
// run's options and passes it those lines.
'use strict';

(function () {
  // A game through a relay names it after the code: #join=GAMEID.CODE@RELAY:PORT.
  const link = /^#(join|watch)=([A-Za-z0-9.-]{1,60})(?:@([A-Za-z0-9.:[\]-]{1,100}))?$/.exec(location.hash);
  const watching = link !== null && link[1] === 'watch';
  const line = document.getElementById('network');
  const note = document.getElementById('network-note');
  // The last thing the program said of the game, for the page's last word.
  let lastWord = '';
  // A tab reloaded in the game it was playing takes its seat again: the
  // tab's own session keeps which game that was, and forgets it at the end.
  const PLAYING_KEY = 'fudbal-playing';
  function playing(code) {
    try {
      if (code === undefined) return sessionStorage.getItem(PLAYING_KEY);
      if (code === null) sessionStorage.removeItem(PLAYING_KEY);
      else sessionStorage.setItem(PLAYING_KEY, code);
    } catch (e) {
      // A browser that keeps nothing: a reload joins afresh.
    }
    return null;
  }
  const rejoins = link !== null && !watching && playing() === link[2];
  // This page has taken its seat again (the program said so).
  let back = false;

  // The page's own server is the host: its name and port as a native
  // --join takes them (an IPv6 address keeps its brackets).
  function hostAddress() {
    if (link && link[3]) return link[3];
    const port = location.port || (location.protocol === 'https:' ? '443' : '80');
    return `${location.hostname}:${port}`;
  }

  // The program's lines that say what the game waits for, in the page's words.
  const NOTES = [
    [/^fudbal: calling /, () => `Connecting to the host at ${hostAddress()}…`],
    [/^fudbal: connected to /, () => (watching ? 'Connected: waiting for the host\'s game to begin.'
      : 'Connected: waiting for the host to start the game.')],
    [/^fudbal: back in the game/, () => { back = true; return 'Back in the game: catching up with the host.'; }],
    [/^fudbal: playing with /, () => (back ? 'Back in the game: you are team 2 again, with either set of keys.'
      : 'Playing: you are team 2, with either set of keys.')],
    [/^fudbal: watching the game/, () => 'Watching: your keys do not play.'],
    [/^fudbal: team 2 is the computer's until the host gives it to you with F2/,
      () => 'Team 2 is the computer\'s until the host gives it to you with F2 on the setup screen.'],
  ];
  const PROGRESS = /^fudbal: (calling|connected to|playing with|back in the game|watching the game|team 2 is|input delay|network:)/;

  // Why a network game ended, by its exit code, when the program said nothing more.
  const ENDS = {
    0: 'the game has ended',
    10: 'the other player\'s game has ended',
    11: 'the connection to the host was lost',
    12: 'the host could not be joined',
    13: 'the two games went apart',
  };

  // Once the match is on, what the page waited for is over: the status
  // line above stays.
  window.addEventListener('fudbal-screen', (e) => {
    if (link && e.detail === 'match') note.textContent = '';
  });

  window.fudbalNet = {
    // A link to a friend's game on this visit.
    linked: link !== null,
    watching,
    // The program's options for the link's game (none without one).
    args: () => (link ? [watching ? '--watch' : '--join', hostAddress(), link[2], ...(rejoins ? ['--rejoin'] : [])] : []),
    // The network game's status line: what it waits for, its delay and round trip.
    status(text) {
      line.textContent = text;
      // The tab's title says it too, as the window's title does.
      document.title = text ? `fudbal: ${text}` : 'fudbal';
    },
    // A line the program wrote on its error output.
    programLine(text) {
      if (!link) return;
      if (!watching && /^fudbal: playing with /.test(text)) playing(link[2]);
      for (const [pattern, words] of NOTES) {
        if (pattern.test(text)) note.textContent = words();
      }
      if (text.startsWith('fudbal: ') && !PROGRESS.test(text)) lastWord = text.slice(8).replace(/, at \d+ ms of play$/, '');
    },
    // The page's last word on a network game that ended with `code`
    // (null without a link).
    ended(code) {
      if (!link) return null;
      playing(null);
      line.textContent = '';
      note.textContent = '';
      document.title = 'fudbal';
      const why = lastWord || ENDS[code] || `code ${code}`;
      // A host closes the connection of a caller whose first word does not
      // open with the game's key, and says nothing more to it.
      const hint = /lost before the game began/.test(why) ? ' (is the code in the link the host\'s?)' : '';
      return `The network game is over: ${why}${hint}. Reload the page to ${watching ? 'watch' : 'join'} again.`;
    },
  };
})();
