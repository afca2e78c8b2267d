// The core's objects are compiled for executables, where the C++ library's inline code
// reads the C library's flag __libc_single_threaded directly rather than through the
// dynamic linker; a shared object cannot make that reference. The module's own copy,
// local to it (module.map), answers "not single-threaded", so reference counts and the
// like always take their atomic path -- what a module loaded into a threaded
// interpreter needs anyway.
extern "C" {
char __libc_single_threaded = 0;
}
