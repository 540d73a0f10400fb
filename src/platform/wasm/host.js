// The host's side of the WebAssembly room (see host_calls.h): each call goes
// to the object that the host program set as Module.bimixHost, which owns
// the files (a page's own texts, or Node's file system) and the console.
mergeInto(LibraryManager.library, {
  bimix_host_can_open: function (name, length) {
    return Module.bimixHost.canOpen(HEAPU8.slice(name, name + length)) ? 1 : 0;
  },
  bimix_host_open_input: function (name, length) {
    return Module.bimixHost.openInput(HEAPU8.slice(name, name + length));
  },
  bimix_host_read: function (handle, buffer, size) {
    return Module.bimixHost.read(handle, HEAPU8.subarray(buffer, buffer + size));
  },
  bimix_host_write: function (handle, bytes, size) {
    return Module.bimixHost.write(handle, HEAPU8.slice(bytes, bytes + size));
  },
  bimix_host_close: function (handle) {
    return Module.bimixHost.close(handle);
  },
  bimix_host_create_output: function (name, length, replacing) {
    var opened = Module.bimixHost.createOutput(HEAPU8.slice(name, name + length));
    if (opened.handle >= 0) HEAP32[replacing >> 2] = opened.replacing ? 1 : 0;
    return opened.handle;
  },
  bimix_host_begin_direct_output: function (handle) {
    return Module.bimixHost.beginDirectOutput(handle);
  },
  bimix_host_commit_output: function (handle) {
    return Module.bimixHost.commitOutput(handle);
  },
  bimix_host_abandon_output: function (handle) {
    Module.bimixHost.abandonOutput(handle);
  },
  bimix_host_read_key_byte: function () {
    return Module.bimixHost.readKeyByte();
  },
  // The return addresses that a stop report's location is made of: a module's
  // code has no addresses in memory, so every report shows the same place.
  emscripten_return_address__deps: [],
  emscripten_return_address: function (level) {
    return 0;
  },
  bimix_host_program_path: function (out, size) {
    stringToUTF8(Module.bimixHost.programPath(), out, size);
  },
});
