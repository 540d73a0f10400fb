// The calls of the WebAssembly room into its host (host.js hands each one to
// the object the host program set as Module.bimixHost).  Outcomes follow
// files.h: 0 or a count for success, a negative number -e for the failure
// whose stop number is e.  Names are the program's bytes with their length.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
int bimix_host_can_open(const char* name, size_t length);
// A handle of 3 or more, or -e.
int bimix_host_open_input(const char* name, size_t length);
// The bytes read (0 at the end), or -e.
int bimix_host_read(int handle, uint8_t* buffer, size_t size);
// The bytes taken (0: the storage took nothing), or -e.
int bimix_host_write(int handle, const uint8_t* bytes, size_t size);
int bimix_host_close(int handle);
// Opens the run's output for name: a handle, or -e; *replacing tells whether
// the content takes the name only at the commit.
int bimix_host_create_output(const char* name, size_t length, int* replacing);
int bimix_host_begin_direct_output(int handle);
int bimix_host_commit_output(int handle);
void bimix_host_abandon_output(int handle);
// One byte of the keys (standard input where there is no console), or -1 at
// their end.
int bimix_host_read_key_byte();
// The program's own full file name into out (size bytes with its 0).
void bimix_host_program_path(char* out, size_t size);
}
