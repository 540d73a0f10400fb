// Where the engine's jobs run (engine.js): in a Worker made from the page's
// own engine script (a blob: URL, which the page's policy allows as its one
// worker source), so that the page stays responsive however many files it
// reads; or, where no worker can be made, on the page itself in slices of a
// few milliseconds.  A job can be cancelled either way: the worker is ended
// (a new one serves the next job), the slices stop at the next sample.  In
// the worker this script answers the page's messages.
'use strict';

(function (parts) {
  const SliceMs = 12;

  class Cancelled extends Error {
    constructor() {
      super('cancelled');
      this.cancelled = true;
    }
  }

  const inWorker = typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope;

  // --- the worker's side --------------------------------------------------------

  if (inWorker) {
    let api = null;
    self.onmessage = async (event) => {
      const message = event.data;
      try {
        if (message.compiled) {
          api = await parts.core.openCore(message.compiled);
          self.postMessage({ ready: true });
          return;
        }
        const job = parts.engine.jobs[message.name](api, message.job);
        for (;;) {
          const step = job.next();
          if (step.done) {
            self.postMessage({ id: message.id, result: step.value });
            return;
          }
          self.postMessage({ id: message.id, step: step.value });
        }
      } catch (fault) {
        self.postMessage({ id: message.id, fault: String(fault && fault.stack ? fault.stack : fault) });
      }
    };
  }

  // --- the page's side -------------------------------------------------------------

  class Runner {
    // compiled: the module (WebAssembly.Module); source: the engine script's
    // text (null: no worker).
    constructor(compiled, source) {
      this.compiled = compiled;
      this.source = source;
      this.worker = null;
      this.here = null;     // the instance on the page, once needed
      this.mode = null;     // 'worker' or 'slices'
      this.current = null;  // the job running: { cancel }
      this.nextId = 1;
    }

    // A worker ready for a job, or null where none can be made.
    async workerReady() {
      if (this.worker) return this.worker;
      if (this.source === null || typeof Worker === 'undefined') return null;
      let url = null;
      try {
        url = URL.createObjectURL(new Blob([this.source], { type: 'text/javascript' }));
        const worker = new Worker(url);
        await new Promise((resolve, reject) => {
          worker.onmessage = (event) => (event.data.ready ? resolve() : reject(new Error('no answer')));
          worker.onerror = (event) => {
            event.preventDefault();
            reject(new Error(event.message || 'the worker did not start'));
          };
          worker.postMessage({ compiled: this.compiled });
        });
        this.worker = worker;
        return worker;
      } catch (fault) {
        this.source = null;  // this page makes no worker: slices from now on
        return null;
      } finally {
        if (url) URL.revokeObjectURL(url);
      }
    }

    // Runs the job `name` ({ ... } of plain data); onStep gets each step.
    // Gives the job's result; rejects with a Cancelled when cancelled.
    async run(name, job, onStep) {
      const worker = await this.workerReady();
      this.mode = worker ? 'worker' : 'slices';
      return worker ? this.inWorker(worker, name, job, onStep) : this.inSlices(name, job, onStep);
    }

    cancel() {
      if (this.current) this.current.cancel();
    }

    inWorker(worker, name, job, onStep) {
      const id = this.nextId++;
      return new Promise((resolve, reject) => {
        const finish = () => {
          this.current = null;
          worker.onmessage = null;
          worker.onerror = null;
        };
        this.current = {
          cancel: () => {
            finish();
            worker.terminate();
            this.worker = null;
            reject(new Cancelled());
          },
        };
        worker.onmessage = (event) => {
          const message = event.data;
          if (message.id !== id) return;
          if (message.step) {
            onStep(message.step);
            return;
          }
          finish();
          if (message.fault) {
            // A module that faulted is not used again.
            worker.terminate();
            this.worker = null;
            reject(new Error(message.fault));
          } else {
            resolve(message.result);
          }
        };
        worker.onerror = (event) => {
          event.preventDefault();
          finish();
          worker.terminate();
          this.worker = null;
          reject(new Error(event.message || 'the worker stopped'));
        };
        worker.postMessage({ id, name, job });
      });
    }

    async inSlices(name, job, onStep) {
      if (this.here === null) this.here = await parts.core.openCore(this.compiled);
      const steps = parts.engine.jobs[name](this.here, job);
      let cancelled = false;
      this.current = { cancel: () => { cancelled = true; } };
      try {
        let sliceEnd = performance.now() + SliceMs;
        for (;;) {
          if (cancelled) {
            steps.return();  // its handles are freed
            throw new Cancelled();
          }
          const step = steps.next();
          if (step.done) return step.value;
          onStep(step.value);
          if (performance.now() > sliceEnd) {
            await new Promise((resolve) => setTimeout(resolve, 0));
            sliceEnd = performance.now() + SliceMs;
          }
        }
      } catch (fault) {
        if (!fault.cancelled) this.here = null;  // a module that faulted is not used again
        throw fault;
      } finally {
        this.current = null;
      }
    }
  }

  parts.runner = { Runner, Cancelled };
})(globalThis.bimixParts = globalThis.bimixParts || {});
