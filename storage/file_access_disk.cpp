// REMOVE and RENAME; see file_access_disk.h.
#include "storage/file_access_disk.h"

#include "storage/os_file.h"
#include "storage/qdb_file.h"
#include "storage/qdb_names.h"
#include "storage/qdb_table.h"

namespace kv {

int RemoveDiskFile(const FileInstance& file) {
  // A table this instance holds open blocks removal (52) before the name is resolved or the disk
  // touched.
  if (qdb::IsOpen(file)) return kErrorAlreadyOpen;
  qdb::ResolvedName name;
  if (int e = qdb::ResolveName(file.declaration.name, &name)) return e;
  return qdb::FileErrorFromOs(Os().Remove(name.path));
}

int RenameDiskFile(const FileInstance& file, std::string_view new_name, bool replace) {
  if (qdb::IsOpen(file)) return kErrorAlreadyOpen;
  qdb::ResolvedName from, to;
  if (int e = qdb::ResolveName(file.declaration.name, &from)) return e;
  if (int e = qdb::ResolveName(new_name, &to)) return e;
  // Without `replace`, the operating system's Rename decides when the new name already exists, and
  // its error is mapped as it comes back.
  if (!replace) return qdb::FileErrorFromOs(Os().Rename(from.path, to.path));
  // Only the replacing path checks the shared file objects, because here either name may be held
  // open elsewhere in the program.
  if (qdb::FileObject::InUse(from) || qdb::FileObject::InUse(to)) return kErrorAlreadyOpen;
  return qdb::FileErrorFromOs(Os().Replace(from.path, to.path));
}

}  // namespace kv
