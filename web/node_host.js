// The host of the WebAssembly core under Node (see src/platform/wasm/host.js):
// this process's files through Node's file system, its standard streams, and
// its keys from standard input; and the run of one of the programs of the
// core (bimix-core.js and bimix-core.wasm beside this file) with this
// process's parameters and exit code.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');

const BimixCore = require(path.join(__dirname, 'bimix-core.js'));

// The stop number of a failed call: the system's own error number.
function errorNumber(error) {
  const number = os.constants.errno[error.code];
  return number === undefined ? 5 : number;  // EIO for what the system did not number
}

// Retries a call that a non-blocking stream refused for now.
function whenReady(call) {
  for (;;) {
    try {
      return call();
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
    }
  }
}

const outputs = new Map();  // handle -> { temporary, target } of a replacing output

const host = {
  canOpen(name) {
    try {
      const fd = fs.openSync(Buffer.from(name), fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
      const folder = fs.fstatSync(fd).isDirectory();
      fs.closeSync(fd);
      return !folder;
    } catch (error) {
      return false;
    }
  },
  openInput(name) {
    try {
      return fs.openSync(Buffer.from(name), 'r');
    } catch (error) {
      return -errorNumber(error);
    }
  },
  read(handle, into) {
    try {
      return whenReady(() => fs.readSync(handle, into, 0, into.length, null));
    } catch (error) {
      return error.code === 'EOF' ? 0 : -errorNumber(error);
    }
  },
  write(handle, bytes) {
    try {
      return whenReady(() => fs.writeSync(handle, bytes));
    } catch (error) {
      return error.code === 'ENOSPC' ? -101 : -errorNumber(error);
    }
  },
  close(handle) {
    try {
      fs.closeSync(handle);
      return 0;
    } catch (error) {
      return -errorNumber(error);
    }
  },
  // A plain file, or a name that names nothing yet, is replaced by a
  // temporary file beside it at the commit; anything else is written
  // directly, cut to length zero only at its first byte.
  createOutput(name) {
    const target = Buffer.from(name);
    let info = null;
    try {
      info = fs.statSync(target);
    } catch (error) {
      if (error.code !== 'ENOENT') return { handle: -errorNumber(error) };
    }
    try {
      if (info !== null && !info.isFile()) return { handle: fs.openSync(target, 'r+'), replacing: false };
      const slash = target.lastIndexOf(0x2f);
      const folder = target.subarray(0, slash + 1);
      const temporary = Buffer.concat([folder, Buffer.from('.bimix-' + crypto.randomBytes(6).toString('hex'))]);
      const handle = fs.openSync(temporary, 'wx', info === null ? 0o666 : info.mode & 0o7777);
      outputs.set(handle, { temporary, target });
      return { handle, replacing: true };
    } catch (error) {
      return { handle: -errorNumber(error) };
    }
  },
  beginDirectOutput(handle) {
    try {
      if (fs.fstatSync(handle).isFile()) fs.ftruncateSync(handle, 0);
      return 0;
    } catch (error) {
      return -errorNumber(error);
    }
  },
  commitOutput(handle) {
    const replacing = outputs.get(handle);
    try {
      if (replacing !== undefined) fs.fsyncSync(handle);
      fs.closeSync(handle);
      if (replacing !== undefined) fs.renameSync(replacing.temporary, replacing.target);
      outputs.delete(handle);
      return 0;
    } catch (error) {
      if (replacing !== undefined) fs.rmSync(replacing.temporary, { force: true });
      outputs.delete(handle);
      return -errorNumber(error);
    }
  },
  abandonOutput(handle) {
    const replacing = outputs.get(handle);
    try {
      fs.closeSync(handle);
    } catch (error) {
      // the output is given up either way
    }
    if (replacing !== undefined) fs.rmSync(replacing.temporary, { force: true });
    outputs.delete(handle);
  },
  readKeyByte() {
    const byte = Buffer.alloc(1);
    try {
      return whenReady(() => fs.readSync(0, byte, 0, 1, null)) === 1 ? byte[0] : -1;
    } catch (error) {
      return -1;
    }
  },
  programPath() {
    return fs.realpathSync(process.argv[1]);
  },
};

// Runs the core's entry (a function of the module, given the module) with
// this process's parameters, and ends with its exit code.
function runProgram(entry) {
  const wasmBinary = fs.readFileSync(path.join(__dirname, 'bimix-core.wasm'));
  BimixCore({ bimixHost: host, wasmBinary }).then((core) => {
    const args = [process.argv[1], ...process.argv.slice(2)].map((text) => Buffer.from(text + '\0'));
    const argv = core._malloc(4 * (args.length + 1));
    args.forEach((bytes, i) => {
      const at = core._malloc(bytes.length);
      core.HEAPU8.set(bytes, at);
      core.HEAPU32[(argv >> 2) + i] = at;
    });
    core.HEAPU32[(argv >> 2) + args.length] = 0;
    process.exitCode = entry(core)(args.length, argv);
  });
}

module.exports = { runProgram };
