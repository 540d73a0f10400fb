#!/usr/bin/env node
// bimix-pool under Node: the program's own core, built for WebAssembly, run
// once with this process's parameters, files, standard streams and exit code
// (node_host.js).
'use strict';
const path = require('path');

require(path.join(__dirname, 'node_host.js')).runProgram((core) => core._bimix_run_pool_tool);
