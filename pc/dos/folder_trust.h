// One operation over many files (a copy or move of the marked files) looks
// at each folder it goes through once, not once for every call that names
// it. While a FolderTrust lives, a folder whose mapping was read or looked
// at since it began is taken as it is: the services find their paths in
// it without looking at its times again, and a name it lacks is taken as
// not there. The PC's own changes keep the mapping up to date.
//
// What another program does to such a folder meanwhile is still found
// where it matters: a file is always opened, made (exclusively), renamed
// (never over a name not agreed to) and checked by its exact host name,
// so a name taken or changed since is refused, not overwritten. After the
// last FolderTrust goes, each folder it changed is read again the next
// time it is looked at.
#pragma once

namespace pc {

class FolderTrust {
 public:
  FolderTrust();
  ~FolderTrust();
  FolderTrust(const FolderTrust&) = delete;
  FolderTrust& operator=(const FolderTrust&) = delete;
};

// Time has passed within the operation (a question was asked): every
// folder is looked at once more before it is trusted again.
void RenewFolderTrust();

}  // namespace pc
