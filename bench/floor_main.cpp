// bench_floor: the floor of the whole-process benchmark, a program that ends
// at once.  Built with the console program's compiler, flags and link
// options, so the time it takes is what starting and ending such a process
// costs before the run does anything.
int main() { return 0; }
