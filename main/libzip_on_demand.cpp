// KVN.EXE's ZIP library, loaded the first time an archive is read rather
// than at start: libzip brings the crypto and bzip2 libraries with it, and
// binding the three cost the start about 0.7 ms where no archive is opened.
// Every libzip routine the program calls is defined here (not exported, so
// the loaded library still binds its own calls to itself) and goes to the
// library once it is loaded. Should the library not load, an archive
// cannot be opened and says why; nothing else changes.
//
// Linked into KVN.EXE only, ahead of the libraries, with --as-needed: the
// program file then names no ZIP library at all. The other programs and the
// tests link libzip as usual.
#define ZIP_EXTERN __attribute__((visibility("hidden")))
#include <dlfcn.h>
#include <zip.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

#ifndef KVN_LIBZIP_SONAME
#error "KVN_LIBZIP_SONAME names the ZIP library to load (its soname)"
#endif

namespace {

// X(name): every routine of the library the program calls but
// zip_source_make_command_bitmap, which takes a list of arguments and is
// worked out here.
#define KVN_LIBZIP_ROUTINES(X)        \
  X(zip_discard)                      \
  X(zip_error_code_system)            \
  X(zip_error_code_zip)               \
  X(zip_error_fini)                   \
  X(zip_error_init)                   \
  X(zip_error_set)                    \
  X(zip_error_strerror)               \
  X(zip_error_to_data)                \
  X(zip_fclose)                       \
  X(zip_file_get_error)               \
  X(zip_file_get_external_attributes) \
  X(zip_fopen_index)                  \
  X(zip_fread)                        \
  X(zip_get_error)                    \
  X(zip_get_name)                     \
  X(zip_get_num_entries)              \
  X(zip_open_from_source)             \
  X(zip_source_free)                  \
  X(zip_source_function)              \
  X(zip_source_function_create)       \
  X(zip_source_seek_compute_offset)   \
  X(zip_stat_index)                   \
  X(zip_stat_init)

struct Library {
// The routine's name is the member's name, which parentheses would not be.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KVN_LIBZIP_POINTER(name) decltype(&::name) name = nullptr;
  KVN_LIBZIP_ROUTINES(KVN_LIBZIP_POINTER)
#undef KVN_LIBZIP_POINTER
  bool loaded = false;
  std::string failure;  // why it did not load
};

const Library& Zip() {
  static const Library library = [] {
    Library l;
    void* handle = dlopen(KVN_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      l.failure = std::string("the ZIP library cannot be loaded: ") + (why ? why : KVN_LIBZIP_SONAME);
      return l;
    }
    bool all = true;
#define KVN_LIBZIP_BIND(name)                                         \
  l.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!l.name) {                                                      \
    all = false;                                                      \
    l.failure = "the ZIP library " KVN_LIBZIP_SONAME " lacks " #name; \
  }
    KVN_LIBZIP_ROUTINES(KVN_LIBZIP_BIND)
#undef KVN_LIBZIP_BIND
    // A library that lacks a routine is not used at all (and stays loaded:
    // nothing of it ran).
    l.loaded = all;
    return l;
  }();
  return library;
}

// The error code an archive gets when the library is missing: its message
// is the reason the library did not load.
constexpr int kNoLibrary = ZIP_ER_INTERNAL;

}  // namespace

// The routines on an error record work on the record alone when the
// library is missing (it is public, and the library's own do the same), so
// that opening an archive fails with a message and frees what it made.
void zip_error_init(zip_error_t* error) {
  if (Zip().loaded) return Zip().zip_error_init(error);
  error->zip_err = ZIP_ER_OK;
  error->sys_err = 0;
  error->str = nullptr;
}

void zip_error_fini(zip_error_t* error) {
  if (Zip().loaded) return Zip().zip_error_fini(error);
  std::free(error->str);
  error->str = nullptr;
}

void zip_error_set(zip_error_t* error, int ze, int se) {
  if (Zip().loaded) return Zip().zip_error_set(error, ze, se);
  if (!error) return;
  error->zip_err = ze;
  error->sys_err = se;
}

int zip_error_code_zip(const zip_error_t* error) {
  return Zip().loaded ? Zip().zip_error_code_zip(error) : error->zip_err;
}

int zip_error_code_system(const zip_error_t* error) {
  return Zip().loaded ? Zip().zip_error_code_system(error) : error->sys_err;
}

const char* zip_error_strerror(zip_error_t* error) {
  return Zip().loaded ? Zip().zip_error_strerror(error) : Zip().failure.c_str();
}

// Every archive is made by one of these two; without the library they make
// none, and say so.
zip_source_t* zip_source_function_create(zip_source_callback callback, void* state, zip_error_t* error) {
  if (Zip().loaded) return Zip().zip_source_function_create(callback, state, error);
  zip_error_set(error, kNoLibrary, 0);
  return nullptr;
}

zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error) {
  if (Zip().loaded) return Zip().zip_open_from_source(source, flags, error);
  zip_error_set(error, kNoLibrary, 0);
  return nullptr;
}

void zip_source_free(zip_source_t* source) {
  if (Zip().loaded) Zip().zip_source_free(source);
}

// The rest take an archive, a source or a member the library made, or are
// called by the library itself: it is loaded when they run.
void zip_discard(zip_t* archive) { Zip().zip_discard(archive); }

zip_int64_t zip_error_to_data(const zip_error_t* error, void* data, zip_uint64_t length) {
  return Zip().zip_error_to_data(error, data, length);
}

int zip_fclose(zip_file_t* file) { return Zip().zip_fclose(file); }

zip_error_t* zip_file_get_error(zip_file_t* file) { return Zip().zip_file_get_error(file); }

int zip_file_get_external_attributes(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* opsys,
                                     zip_uint32_t* attributes) {
  return Zip().zip_file_get_external_attributes(archive, index, flags, opsys, attributes);
}

zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  return Zip().zip_fopen_index(archive, index, flags);
}

zip_int64_t zip_fread(zip_file_t* file, void* data, zip_uint64_t length) { return Zip().zip_fread(file, data, length); }

zip_error_t* zip_get_error(zip_t* archive) { return Zip().zip_get_error(archive); }

const char* zip_get_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  return Zip().zip_get_name(archive, index, flags);
}

zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) { return Zip().zip_get_num_entries(archive, flags); }

zip_source_t* zip_source_function(zip_t* archive, zip_source_callback callback, void* state) {
  return Zip().zip_source_function(archive, callback, state);
}

zip_int64_t zip_source_seek_compute_offset(zip_uint64_t offset, zip_uint64_t length, void* data,
                                           zip_uint64_t dataLength, zip_error_t* error) {
  return Zip().zip_source_seek_compute_offset(offset, length, data, dataLength, error);
}

int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
  return Zip().zip_stat_index(archive, index, flags, stat);
}

void zip_stat_init(zip_stat_t* stat) { Zip().zip_stat_init(stat); }

// The commands a source answers, as a bit each; the list ends with a
// negative number (what the library's own routine does).
zip_int64_t zip_source_make_command_bitmap(zip_source_cmd_t first, ...) {
  zip_int64_t bitmap = ZIP_SOURCE_MAKE_COMMAND_BITMASK(first);
  va_list more;
  va_start(more, first);
  for (int command = va_arg(more, int); command >= 0; command = va_arg(more, int))
    bitmap |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(command);
  va_end(more);
  return bitmap;
}
