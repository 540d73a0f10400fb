#!/usr/bin/env node
// BimixD under Node: the program's own core, built for WebAssembly, run once
// with this process's parameters, files, standard streams and exit code
// (node_host.js).  The process has no console of its own: the dialogue's
// text goes to standard error and its keys come from standard input, as
// BimixD's do where there is no terminal.
'use strict';
const path = require('path');

require(path.join(__dirname, 'node_host.js')).runProgram((core) => core._bimix_run_program);
