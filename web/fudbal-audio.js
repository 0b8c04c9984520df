// The speaker's samples in the page's audio thread (an AudioWorklet): the
// game renders them on the page's own thread in blocks, asked for by this
// processor while fewer than two blocks are queued, and posted here.
'use strict';

class FudbalSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.block = options.processorOptions.block;
    this.queue = [];
    this.at = 0;  // samples of queue[0] already played
    this.queued = 0;
    this.asked = 0;
    this.port.onmessage = (e) => {
      this.queue.push(e.data);
      this.queued += e.data.length;
      --this.asked;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length && this.queue.length > 0;) {
      const head = this.queue[0];
      const n = Math.min(out.length - i, head.length - this.at);
      out.set(head.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      this.queued -= n;
      if (this.at === head.length) {
        this.queue.shift();
        this.at = 0;
      }
    }
    while (this.queued + this.asked * this.block < 2 * this.block) {
      ++this.asked;
      this.port.postMessage(this.block);
    }
    return true;
  }
}

registerProcessor('fudbal-speaker', FudbalSpeaker);
