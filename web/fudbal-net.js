// A friend's game from a link: #join=CODE plays team 2 against the native
// fudbal that served this page (its host, team 1), #watch=CODE follows its
// game a few seconds behind; with @RELAY:PORT after the code, a game hosted
// through that relay. #host (or #host@RELAY:PORT) hosts a game through
// the relay of the page's settings (or the one named), shows the friend's
// link and a watcher's, and plays team 1. The game's code never leaves the browser: the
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
  const hosting = /^#host(?:@([A-Za-z0-9.:[\]-]{1,100}))?$/.exec(location.hash);
  // A relay's address as the settings keep it, and as --relay-at takes it.
  const RELAY = /^[A-Za-z0-9.:[\]-]{1,100}$/;
  const line = document.getElementById('network');
  const note = document.getElementById('network-note');
  // The last thing the program said of the game, for the page's last word.
  let lastWord = '';
  let shownStatus = '';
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
  // The host's: its friend's link comes as the relay took the game.
  const HOST_NOTES = [
    [/^fudbal: waiting for the other player through the relay/,
      () => 'Waiting for your friend: send them the link above. They play team 2.'],
    [/^fudbal: playing with /,
      () => 'Playing: you are team 1; F2 on the setup screen gives team 2 to your friend.'],
  ];
  const PROGRESS = /^fudbal: (calling|connected to|playing with|back in the game|watching the game|team 2 is|input delay|network:|the game's code|waiting for the other)/;
  const SITE_LINE = /^ {2}or on a page of fudbal's site: #join=([A-Za-z0-9.-]{1,60}@[A-Za-z0-9.:[\]-]{1,100})$/;

  // Why a network game ended, by its exit code, when the program said nothing more.
  const ENDS = {
    0: 'the game has ended',
    10: 'the other player\'s game has ended',
    11: 'the connection to the host was lost',
    12: hosting ? 'the relay could not take the game' : 'the host could not be joined',
    13: 'the two games went apart',
  };

  // Once the match is on, what the page waited for is over: the status
  // line above stays.
  window.addEventListener('fudbal-screen', (e) => {
    if ((link || hosting) && e.detail === 'match') note.textContent = '';
  });

  // The friend's link and a watcher's: this page's own address with the game's.
  function showLinks(game) {
    const here = location.origin + location.pathname;
    document.getElementById('friend-link').value = `${here}#join=${game}`;
    document.getElementById('watch-link').value = `${here}#watch=${game}`;
    document.getElementById('host-links').hidden = false;
  }
  function copyButton(button, field) {
    document.getElementById(button).addEventListener('click', () => {
      const text = document.getElementById(field).value;
      if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
      document.getElementById(field).select();
    });
  }
  copyButton('copy-friend', 'friend-link');
  copyButton('copy-watch', 'watch-link');

  function hostArgs(keptRelay) {
    const relayAt = hosting[1] || (RELAY.test(keptRelay || '') ? keptRelay : '');
    if (!relayAt) {
      note.textContent = 'To host, put a relay\'s address under "Host a friend\'s game".';
      return [];
    }
    note.textContent = `Connecting to the relay at ${relayAt}…`;
    return ['--host', '--relay-at', relayAt];
  }

  window.fudbalNet = {
    // A link to a friend's game on this visit, or the page hosting one.
    linked: link !== null || hosting !== null,
    hosting: hosting !== null,
    watching,
    // A relay's address the settings may keep.
    relayAddress: (text) => RELAY.test(text),
    // The program's options for the link's game (none without one);
    // `keptRelay` is the settings' relay, which #host uses.
    args(keptRelay) {
      if (hosting) return hostArgs(keptRelay);
      return link ? [watching ? '--watch' : '--join', hostAddress(), link[2], ...(rejoins ? ['--rejoin'] : [])] : [];
    },
    // The network game's status line: what it waits for, its delay and round trip.
    status(text) {
      // The program tells it again each second, mostly unchanged: the
      // page is laid out and painted again only for new words.
      if (text === shownStatus) return;
      shownStatus = text;
      line.textContent = text;
      // The tab's title says it too, as the window's title does.
      document.title = text ? `fudbal: ${text}` : 'fudbal';
    },
    // A line the program wrote on its error output.
    programLine(text) {
      if (!link && !hosting) return;
      const site = hosting && SITE_LINE.exec(text);
      if (site) showLinks(site[1]);
      if (link && !watching && /^fudbal: playing with /.test(text)) playing(link[2]);
      for (const [pattern, words] of hosting ? HOST_NOTES : NOTES) {
        if (pattern.test(text)) note.textContent = words();
      }
      if (text.startsWith('fudbal: ') && !PROGRESS.test(text)) lastWord = text.slice(8).replace(/, at \d+ ms of play$/, '');
    },
    // The page's last word on a network game that ended with `code`
    // (null without a link).
    ended(code) {
      if (!link && !hosting) return null;
      playing(null);
      line.textContent = '';
      shownStatus = '';
      note.textContent = '';
      document.title = 'fudbal';
      const why = lastWord || ENDS[code] || `code ${code}`;
      // A host closes the connection of a caller whose first word does not
      // open with the game's key, and says nothing more to it.
      const hint = /lost before the game began/.test(why) ? ' (is the code in the link the host\'s?)' : '';
      const again = hosting ? 'host' : watching ? 'watch' : 'join';
      return `The network game is over: ${why}${hint}. Reload the page to ${again} again.`;
    },
  };
})();
