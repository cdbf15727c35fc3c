// Defines window.__QUARTALO__.invoke before any script of the page runs; the
// window shell injects this file into the page. The arguments travel as JSON
// text and the reply comes back as JSON text: a string crosses the process
// boundary far faster than a structured object. A long array of bytes (the
// pack being saved: about two million numbers for 5,000 employees) would
// still be four times its size as JSON text, and both writing and sending
// that text cost most of a second; such a top-level member travels apart as
// Base64, and the shell hands the command its bytes as they are. The reply
// carries the value's JSON text and says whether it is a failure, so that a
// failure rejects with the plain string the page shows, not with an Error
// object.

(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.quartalo;
  if (!channel) return;
  const LONG = 4096;
  const base64OfBytes = (value) => {
    if (!Array.isArray(value) || value.length < LONG) return null;
    const bytes = new Uint8Array(value.length);
    for (let i = 0; i < value.length; i++) {
      // Equal to its own low byte: only the numbers 0 to 255 (strings,
      // fractions, negatives and NaN all differ).
      const v = value[i];
      if ((v & 255) !== v) return null;
      bytes[i] = v;
    }
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return btoa(text);
  };
  const pack = (args) => {
    if (args === undefined) args = {};
    const bytes = {};
    let rest = args;
    if (args !== null && typeof args === 'object' && !Array.isArray(args) && typeof args.toJSON !== 'function') {
      for (const key of Object.keys(args)) {
        const encoded = base64OfBytes(args[key]);
        if (encoded === null) continue;
        if (rest === args) rest = { ...args };
        delete rest[key];
        bytes[key] = encoded;
      }
    }
    return { args: JSON.stringify(rest), bytes };
  };
  const invoke = async (command, args) => {
    const packed = pack(args);
    const reply = await channel.postMessage({ cmd: String(command), args: packed.args, bytes: packed.bytes });
    const value = JSON.parse(reply.json);
    if (reply.ok) return value;
    throw value;
  };
  Object.defineProperty(window, '__QUARTALO__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });
})();
