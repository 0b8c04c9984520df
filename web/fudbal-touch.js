// Controls on the screen for phones and tablets: a stick and the kick and
// lift buttons of team 1 (the keypad's player), and for each screen the
// keys it needs, as buttons. Shown on a device with touch until a key is
// pressed on a keyboard. Each finger is followed on its own, so that one
// can run while another kicks. Loaded after fudbal-page.js.
'use strict';

(function () {
  const touch = document.getElementById('touch');
  const stick = document.getElementById('stick');
  const knob = document.getElementById('knob');
  const screenKeys = document.getElementById('screen-keys');
  const kitKeys = document.getElementById('kit-keys');
  const nameInput = document.getElementById('name-input');

  // The keys of each screen before and in the match: [key, label, help].
  const SCREEN_KEYS = {
    joystick: [['Enter', 'Start']],
    adapter: [['KeyV', 'VGA'], ['KeyE', 'EGA'], ['KeyC', 'CGA'], ['KeyH', 'Hercules']],
    setup: [['F1', 'Team 1'], ['F2', 'Team 2'], ['F3', 'Pitch'], ['Enter', 'Play']],
    match: [['Escape', 'End half (hold)']],
  };
  // The setup screen's kit keys, which the name editor uses too (its
  // cursor, Esc for done), and the editor's own: [key, label, what it does].
  const KIT_KEYS = [['ArrowUp', '▲', 'the figure before'], ['ArrowDown', '▼', 'the next figure'],
    ['NumpadAdd', '+', 'the next colour'], ['ArrowLeft', '◀', 'the part before'], ['ArrowRight', '▶', 'the next part'],
    ['NumpadSubtract', '−', 'the colour before'], ['Escape', 'Esc', 'the first colours again; done with the names'],
    ['KeyE', 'Names', 'edit the team names'], ['Delete', 'Del', 'delete a letter of a name']];
  // The keypad's directions by the stick's eighth of a turn, from the
  // right going round against the clock (the screen's y grows downwards).
  const DIRECTIONS = ['Numpad6', 'Numpad9', 'Numpad8', 'Numpad7', 'Numpad4', 'Numpad1', 'Numpad2', 'Numpad3'];
  // How far from the stick's centre a finger must be to steer, as a share
  // of the stick's radius.
  const DEAD_ZONE = 0.25;

  const hasTouch = navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
  if (hasTouch) document.body.classList.add('touch');

  // ---- a button holds its key while a finger is on it
  function holdKey(element, code) {
    const fingers = new Set();
    element.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      element.setPointerCapture(e.pointerId);
      if (fingers.size === 0) window.fudbal.press(code, true);
      fingers.add(e.pointerId);
      element.classList.add('held');
    });
    const lift = (e) => {
      if (!fingers.delete(e.pointerId) || fingers.size > 0) return;
      window.fudbal.press(code, false);
      element.classList.remove('held');
    };
    element.addEventListener('pointerup', lift);
    element.addEventListener('pointercancel', lift);
    // From the keyboard (a switch, a screen reader) a click is a tap.
    element.addEventListener('click', (e) => {
      if (e.detail !== 0) return;
      window.fudbal.press(code, true);
      window.fudbal.press(code, false);
    });
  }
  for (const button of touch.querySelectorAll('[data-key]')) holdKey(button, button.dataset.key);

  // ---- the stick: the finger's direction from its centre, in eighths
  let stickFinger = null;
  let stickKey = null;
  function steer(code) {
    if (code === stickKey) return;
    if (stickKey) window.fudbal.press(stickKey, false);
    stickKey = code;
    if (code) window.fudbal.press(code, true);
  }
  function follow(e) {
    const box = stick.getBoundingClientRect();
    const radius = box.width / 2;
    const dx = e.clientX - box.left - radius, dy = e.clientY - box.top - radius;
    const distance = Math.hypot(dx, dy);
    const reach = Math.min(distance, radius) / (distance || 1);
    knob.style.transform = `translate(${dx * reach}px, ${dy * reach}px)`;
    if (distance < DEAD_ZONE * radius) return steer(null);
    const eighth = Math.round(Math.atan2(-dy, dx) / (Math.PI / 4));
    steer(DIRECTIONS[(eighth + 8) % 8]);
  }
  stick.addEventListener('pointerdown', (e) => {
    if (stickFinger !== null) return;
    e.preventDefault();
    stickFinger = e.pointerId;
    stick.setPointerCapture(e.pointerId);
    follow(e);
  });
  stick.addEventListener('pointermove', (e) => {
    if (e.pointerId === stickFinger) follow(e);
  });
  const letGo = (e) => {
    if (e.pointerId !== stickFinger) return;
    stickFinger = null;
    knob.style.transform = '';
    steer(null);
  };
  stick.addEventListener('pointerup', letGo);
  stick.addEventListener('pointercancel', letGo);

  // ---- each screen's keys
  function keyButton(code, label, title) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.key = code;
    if (title) button.title = title;
    holdKey(button, code);
    return button;
  }
  window.addEventListener('fudbal-screen', (e) => {
    screenKeys.replaceChildren(...(SCREEN_KEYS[e.detail] || []).map(([code, label]) => keyButton(code, label)));
    kitKeys.replaceChildren(...(e.detail === 'setup' ? KIT_KEYS : []).map((k) => keyButton(...k)));
    const names = kitKeys.querySelector('[data-key="KeyE"]');
    editing = false;
    nameInput.blur();
    if (names) names.addEventListener('click', () => { editing = true; nameInput.focus(); });
  });

  // ---- the names: the device's own keyboard comes up for a text field,
  // whose letters the game gets as key presses; the field itself stays
  // empty. Leaving it is done (Esc).
  nameInput.addEventListener('beforeinput', (e) => {
    e.preventDefault();
    if (e.inputType === 'insertText' && e.data) {
      for (const letter of e.data) window.fudbal.type(letter);
    } else if (e.inputType === 'deleteContentBackward') {
      window.fudbal.type('Backspace');
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      window.fudbal.type('Enter');
    }
  });
  let editing = false;
  nameInput.addEventListener('blur', () => {
    if (editing) window.fudbal.type('Escape');
    editing = false;
  });
})();
