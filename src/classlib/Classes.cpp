/*
 * Implements the library's core containers, streams, string lists, class registry and component
 * ownership, plus an adapter that exposes a TStream through IStream. TList keeps untyped pointers
 * and reports additions and removals of non-null items through Notify; collection items add and
 * remove themselves through SetCollection. Streams build on Read, Write and Seek, with ReadBuffer
 * and WriteBuffer turning short transfers into exceptions; file streams check a process-wide table
 * of open files to apply share modes. TStrings builds its operations on a subclass's Get, Put,
 * Insert and Delete, and TStringList adds sorting and binary search. Components own their
 * children, free them on destruction and notify one another of removals.
 */
#include "classlib/Classes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "classlib/TypInfo.h"
#include "platform/rtl/files.h"
#include "platform/rtl/scope.h"

namespace {

const char* const kListIndexError = "List index out of bounds (%d)";
const char* const kListCapacityError = "List capacity out of bounds (%d)";
const char* const kListCountError = "List count out of bounds (%d)";
const char* const kSortedListError = "Operation not allowed on sorted list";
const char* const kDuplicateString = "String list does not allow duplicates";
const char* const kReadError = "Stream read error";
const char* const kWriteError = "Stream write error";

// Only ASCII letters, digits and underscores count, and a digit may not come first: "Button1"
// passes, "1Button" and an empty name fail.
bool IsValidIdent(std::string_view s) {
  if (s.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  for (char c : s)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

}  // namespace

// ================================================================ TList

TList::~TList() { Clear(); }

// Always throws; callers rely on that and do not continue after it.
void TList::Error(const char* fmt, int64_t value) { throw EListError(tess::Fmt(fmt, {value})); }

void TList::Check(int index) const {
  if (index < 0 || index >= Count()) Error(kListIndexError, index);
}

// Null pointers are stored but never notified.
int TList::Add(void* item) {
  items_.push_back(item);
  if (item) Notify(item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) Error(kListIndexError, index);
  items_.insert(items_.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  Check(index);
  void* item = items_[size_t(index)];
  items_.erase(items_.begin() + index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

// Removes without a deletion notice, sending lnExtracted instead. Returns nullptr when the item is
// not found.
void* TList::Extract(void* item) {
  int i = IndexOf(item);
  if (i < 0) return nullptr;
  items_.erase(items_.begin() + i);
  Notify(item, lnExtracted);
  return item;
}

int TList::IndexOf(void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TList::Exchange(int a, int b) {
  Check(a);
  Check(b);
  std::swap(items_[size_t(a)], items_[size_t(b)]);
}

// The item is erased and then inserted at to: Move(0, 2) on [a, b, c] gives [b, c, a].
void TList::Move(int from, int to) {
  if (from == to) return;
  Check(from);
  Check(to);
  void* item = items_[size_t(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
}

void TList::Clear() {
  // Notify every item as deleted, last first.
  while (!items_.empty()) Delete(Count() - 1);
  // Releases the storage as well as the entries.
  items_.shrink_to_fit();
}

// Drops null entries without any notification.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(TListSortCompare compare) {
  // The sort is stable, so items that compare equal keep their order; a negative compare result
  // places a before b.
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void* TList::Get(int index) const {
  Check(index);
  return items_[size_t(index)];
}

void TList::Put(int index, void* item) {
  Check(index);
  void* old = items_[size_t(index)];
  // The old item is reported deleted before the new one is reported added; storing the same
  // pointer again sends nothing.
  if (old == item) return;
  items_[size_t(index)] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

void TList::SetCount(int n) {
  if (n < 0) Error(kListCountError, n);
  while (Count() > n) Delete(Count() - 1);
  items_.resize(size_t(n), nullptr);
}

void TList::SetCapacity(int n) {
  if (n < Count()) Error(kListCapacityError, n);
  items_.reserve(size_t(n));
}

// The other list's pointers are added here, so each non-null one is notified as added to this
// list.
void TList::Assign(const TList& other) {
  Clear();
  for (void* p : other.items_) Add(p);
}

// ================================================================ TPersistent

void TPersistent::Assign(TPersistent* source) {
  // Double dispatch: the source's AssignTo decides. The base AssignTo raises an error naming both
  // classes, and a null source is named "nil".
  if (source) source->AssignTo(this);
  else AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  AnsiString from = source ? source->ClassName() : AnsiString("nil");
  throw EConvertError(tess::Fmt("Cannot assign a %s to a %s", {from, ClassName()}));
}

AnsiString TPersistent::GetNamePath() const { return ClassName(); }

// ================================================================ TInterfaceList

TInterfaceList::~TInterfaceList() { Clear(); }

void TInterfaceList::Check(int index) const {
  if (index < 0 || index >= Count()) throw EListError(tess::Fmt(kListIndexError, {index}));
}

int TInterfaceList::Add(IInterface* item) {
  items_.emplace_back(item);
  return Count() - 1;
}
void TInterfaceList::Insert(int index, IInterface* item) {
  if (index < 0 || index > Count()) throw EListError(tess::Fmt(kListIndexError, {index}));
  items_.insert(items_.begin() + index, IPtr<IInterface>(item));
}
void TInterfaceList::Delete(int index) {
  Check(index);
  items_.erase(items_.begin() + index);
}
int TInterfaceList::Remove(IInterface* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}
int TInterfaceList::IndexOf(IInterface* item) const {
  // Compares raw pointers.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Get() == item) return int(i);
  return -1;
}
void TInterfaceList::Exchange(int a, int b) {
  Check(a);
  Check(b);
  std::swap(items_[size_t(a)], items_[size_t(b)]);
}
void TInterfaceList::Clear() {
  // Release outside the vector so that a released object may use the list.
  std::vector<IPtr<IInterface>> old;
  old.swap(items_);
  while (!old.empty()) old.pop_back();
}
IInterface* TInterfaceList::Get(int index) const {
  Check(index);
  return items_[size_t(index)].Get();
}
void TInterfaceList::Put(int index, IInterface* item) {
  Check(index);
  items_[size_t(index)] = IPtr<IInterface>(item);
}

// ================================================================ collections

TCollection::TCollection(TClass itemClass) : itemClass_(itemClass) {}

// A nonzero update count keeps Update from running while items leave. Each item's destructor
// removes it from items_, so the loop ends.
TCollection::~TCollection() {
  updateCount_ = 1;
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Add() {
  // The item's constructor normally joins this collection; SetCollection runs only if it did not.
  TObject* o = itemClass_->Create(nullptr, this);
  auto* item = static_cast<TCollectionItem*>(o);
  if (item->collection_ != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  // The item is appended first and then moved; SetIndex clamps an out-of-range index.
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

// Deleting the item removes it from the collection through its destructor.
void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  // The update bracket gives one Update after all the deletions instead of one per item.
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(tess::Fmt(kListIndexError, {index}));
  return items_[size_t(index)];
}

// IDs come from nextId_ and are never reused within a collection, so at most one item matches.
TCollectionItem* TCollection::FindItemID(int id) const {
  for (auto* i : items_)
    if (i->id_ == id) return i;
  return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }
void TCollection::EndUpdate() {
  // Only the outermost EndUpdate reaches Changed, which calls Update(nullptr) for the whole
  // collection.
  if (--updateCount_ == 0) Changed();
}
void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* source) {
  if (auto* src = dynamic_cast<TCollection*>(source)) {
    BeginUpdate();
    {
      // EndUpdate runs even if copying an item throws. Each source item is copied into a fresh
      // item through its Assign.
      rtl::ScopeExit done([&] { EndUpdate(); });
      Clear();
      for (auto* item : src->items_) Add()->Assign(item);
    }
    return;
  }
  TPersistent::Assign(source);
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  // Each inserted item gets the next ID.
  item->id_ = nextId_++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // An item that is not in the list is still detached.
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
  Changed();
}

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* c) {
  // The item leaves its old collection before joining the new one; the same collection is a no-op.
  if (collection_ == c) return;
  if (collection_) collection_->RemoveItem(this);
  if (c) c->InsertItem(this);
}

int TCollectionItem::Index() const {
  // Returns -1 outside a collection.
  if (!collection_) return -1;
  auto& v = collection_->items_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCollectionItem::SetIndex(int i) {
  int cur = Index();
  // An item outside a collection is ignored. The target is clamped: with 3 items, SetIndex(7)
  // moves to 2, and a negative index moves to 0.
  if (cur < 0 || i == cur) return;
  auto& v = collection_->items_;
  if (i < 0) i = 0;
  if (i >= int(v.size())) i = int(v.size()) - 1;
  v.erase(v.begin() + cur);
  v.insert(v.begin() + i, this);
  Changed(true);
}

void TCollectionItem::Changed(bool allItems) {
  // Update gets nullptr for a whole-collection change and this item otherwise; nothing is sent
  // during an update.
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

// ================================================================ TStream

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

int64_t TStream::GetSize() {
  // The size is the end offset; the position is restored afterwards.
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A read that returns fewer bytes than asked throws; a count of zero skips the call.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(kReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(kWriteError);
}

int64_t TStream::CopyFrom(TStream* source, int64_t count) {
  // A count of zero copies the whole source from its start.
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  int64_t result = count;
  // The buffer is one byte more than min(count, 0xF000), so large copies run in chunks of that
  // size.
  std::vector<uint8_t> buf(size_t(std::min<int64_t>(count, 0xF000)) + 1);
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, int64_t(buf.size()));
    source->ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    count -= n;
  }
  return result;
}

void TStream::WriteComponent(TComponent* instance) { WriteDescendent(instance, nullptr); }

void TStream::WriteDescendent(TComponent* instance, TComponent* ancestor) {
  // Writing and reading delegate to TWriter and TReader on this stream.
  TWriter writer(this);
  writer.WriteDescendent(instance, ancestor);
}

TComponent* TStream::ReadComponent(TComponent* instance) {
  TReader reader(this);
  return reader.ReadRootComponent(instance);
}

// ---------------------------------------------------------------- THandleStream

int64_t THandleStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  // Interrupted calls are retried; end of file or an error stops the loop, so a short count
  // reports either.
  while (done < count) {
    ssize_t n = ::read(handle_, p + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<const uint8_t*>(buffer);
  // Interrupted calls are retried; an error or a zero-byte write stops the loop, and the bytes
  // written so far are returned.
  while (done < count) {
    ssize_t n = ::write(handle_, p + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  // The origin maps to lseek's whence; a failed seek returns -1.
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  return int64_t(::lseek(handle_, off_t(offset), whence));
}

void THandleStream::SetSize(int64_t newSize) {
  int64_t pos = Position();
  // The file is truncated or extended; a position past the new end is moved to it.
  if (::ftruncate(handle_, off_t(newSize)) != 0) throw EStreamError("Stream size cannot be changed");
  if (pos > newSize) Seek(newSize, soBeginning);
}

// ---------------------------------------------------------------- TFileStream

namespace {

// Open files of this process, for the sharing rules.
struct ShareEntry {
  // Device and inode identify the file, so two paths to the same file match.
  uint64_t dev, ino;
  int access;  // 0 read, 1 write, 2 read/write
  int share;   // 0x00 compat, 0x10 exclusive, 0x20 deny write, 0x30 deny read, 0x40 deny none
};
std::mutex gShareMutex;
std::vector<ShareEntry>& ShareTable() {
  static std::vector<ShareEntry> table;
  return table;
}

bool Reads(int access) { return access == 0 || access == 2; }
bool Writes(int access) { return access == 1 || access == 2; }

// There is a conflict if the open file's share mode denies the new access, or the new share mode
// denies the open file's access. A file open for reading with deny-write refuses a new write open.
// Compat and deny-none deny nothing.
bool ShareConflict(const ShareEntry& a, int access, int share) {
  auto denies = [](int sh, int acc) {
    if (sh == fmShareExclusive) return true;
    if (sh == fmShareDenyWrite) return Writes(acc);
    if (sh == fmShareDenyRead) return Reads(acc);
    return false;
  };
  return denies(a.share, access) || denies(share, a.access);
}

// The platform's texts for the errors a file open can meet.
AnsiString SystemErrorText(int err) {
  switch (err) {
    case ENOENT: return "The system cannot find the file specified.";
    case ENOTDIR: return "The system cannot find the path specified.";
    case EACCES: case EPERM: case EROFS: return "Access is denied.";
    case EISDIR: return "Access is denied.";
    case EBUSY: case ETXTBSY: return "The process cannot access the file because it is being used by another process.";
    case EMFILE: case ENFILE: return "The system cannot open the file.";
    case ENOSPC: return "There is not enough space on the disk.";
    case ENAMETOOLONG: return "The filename or extension is too long.";
    // Other codes fall back to strerror.
    default: return std::strerror(err);
  }
}
const char* const kSharingViolation =
    "The process cannot access the file because it is being used by another process.";

}  // namespace

TFileStream::TFileStream(const WideString& fileName, uint16_t mode) : THandleStream(-1), fileName_(fileName), mode_(mode) {
  std::string native = rtl::NativePath(fileName);
  bool create = mode == fmCreate;
  // fmCreate means read/write with exclusive sharing; otherwise the low two bits give the access
  // and bits 0xF0 give the share mode.
  int access = create ? 2 : (mode & 3);
  int share = create ? fmShareExclusive : (mode & 0xF0);
  auto fail = [&](const AnsiString& why) {
    AnsiString full = WideToAnsi(rtl::ExpandFileName(fileName));
    if (create) throw EFCreateError(tess::Fmt("Cannot create file \"%s\". %s", {full, why}));
    throw EFOpenError(tess::Fmt("Cannot open file \"%s\". %s", {full, why}));
  };
  if (access == 3) fail("The parameter is incorrect.");
  // The mutex is held from the check through registration, so two opens of the same file cannot
  // both pass the check. Only a file that already exists can conflict.
  std::lock_guard<std::mutex> lock(gShareMutex);
  struct stat st;
  if (::stat(native.c_str(), &st) == 0) {
    for (const ShareEntry& e : ShareTable())
      if (e.dev == uint64_t(st.st_dev) && e.ino == uint64_t(st.st_ino) && ShareConflict(e, access, share))
        fail(kSharingViolation);
  }
  int flags = O_CLOEXEC | (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
  if (create) flags |= O_CREAT | O_TRUNC;
  int fd = ::open(native.c_str(), flags, 0666);
  if (fd < 0) fail(SystemErrorText(errno));
  // A directory opens under POSIX but is refused here as access denied.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(SystemErrorText(EACCES));
  }
  handle_ = fd;
  shareKey_[0] = uint64_t(st.st_dev);
  shareKey_[1] = uint64_t(st.st_ino);
  ShareTable().push_back({shareKey_[0], shareKey_[1], access, share});
  registered_ = true;
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
  if (registered_) {
    std::lock_guard<std::mutex> lock(gShareMutex);
    auto& t = ShareTable();
    int access = mode_ == fmCreate ? 2 : (mode_ & 3);
    // The first entry with the same key and access is removed.
    for (auto it = t.begin(); it != t.end(); ++it)
      if (it->dev == shareKey_[0] && it->ino == shareKey_[1] && it->access == access) {
        t.erase(it);
        break;
      }
  }
}

// ---------------------------------------------------------------- memory streams

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // A negative position or count reads nothing; otherwise up to the bytes left.
  if (position_ < 0 || count <= 0) return 0;
  int64_t n = std::min(count, size_ - position_);
  if (n <= 0) return 0;
  std::memcpy(buffer, memory_ + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    // Seek does not bound the position; Read and Write treat a negative one as empty.
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = size_ + offset; break;
  }
  return position_;
}

void TCustomMemoryStream::SaveToStream(TStream* stream) {
  if (size_ != 0) stream->WriteBuffer(memory_, size_);
}

void TCustomMemoryStream::SaveToFile(const WideString& fileName) {
  TFileStream f(fileName, fmCreate);
  SaveToStream(&f);
}

TMemoryStream::~TMemoryStream() { std::free(memory_); }

void TMemoryStream::SetCapacity(int64_t n) {
  if (n == capacity_) return;
  // A capacity of zero or less frees the buffer; realloc keeps the existing bytes.
  if (n <= 0) {
    std::free(memory_);
    memory_ = nullptr;
    capacity_ = 0;
    return;
  }
  void* p = std::realloc(memory_, size_t(n));
  if (!p) throw EStreamError("Out of memory while expanding memory stream");
  memory_ = static_cast<uint8_t*>(p);
  capacity_ = n;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) newSize = 0;
  int64_t old = size_;
  // Capacity grows in 8 KiB steps: a size of 10000 gives (10000 + 0x1FFF) & ~0x1FFF = 16384.
  if (newSize > capacity_) SetCapacity((newSize + 0x1FFF) & ~int64_t(0x1FFF));
  // New bytes are zeroed, so writing past the end leaves a zero gap: size 10, position 20, a
  // 5-byte write gives size 25 with bytes 10 to 19 zero.
  if (newSize > old) std::memset(memory_ + old, 0, size_t(newSize - old));
  size_ = newSize;
  if (position_ > newSize) position_ = newSize;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (position_ < 0 || count <= 0) return 0;
  int64_t end = position_ + count;
  if (end > size_) {
    int64_t pos = position_;
    SetSize(end);
    position_ = pos;
  }
  std::memcpy(memory_ + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  // The whole source is read from its start, whatever its position was.
  stream->SetPosition(0);
  int64_t n = stream->Size();
  SetSize(n);
  if (n) stream->ReadBuffer(memory_, n);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const WideString& fileName) {
  // Opens read-only and denies writers while reading.
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

int64_t TStringStream::Read(void* buffer, int64_t count) {
  if (position_ < 0 || count <= 0) return 0;
  int64_t n = std::min<int64_t>(count, int64_t(data_.size()) - position_);
  if (n <= 0) return 0;
  std::memcpy(buffer, data_.data() + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TStringStream::Write(const void* buffer, int64_t count) {
  if (position_ < 0 || count <= 0) return 0;
  // Writing past the end pads the string with NUL bytes.
  if (position_ + count > int64_t(data_.size())) data_.resize(size_t(position_ + count));
  std::memcpy(data_.data() + position_, buffer, size_t(count));
  position_ += count;
  return count;
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = int64_t(data_.size()) + offset; break;
  }
  return position_;
}

void TStringStream::SetSize(int64_t newSize) {
  data_.resize(size_t(std::max<int64_t>(newSize, 0)));
  if (position_ > newSize) position_ = newSize;
}

std::string TStringStream::ReadString(int64_t count) {
  // The count is clamped to the bytes left and never goes negative.
  int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(data_.size()) - position_));
  std::string r = data_.substr(size_t(position_), size_t(n));
  position_ += n;
  return r;
}

// ================================================================ TStrings

namespace {

// Case-insensitive comparison of ANSI lines (letters of every script fold
// through their wide form); case-sensitive comparison orders as a person
// reads: by letters first, and at the first difference in case only, the
// small letter first.
char16_t FoldChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 32);  // Greek
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);                // Cyrillic
  if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 32);              // full-width Latin
  return c;
}

// The first folded difference decides; if one string is a prefix of the other, the shorter sorts
// first, so "ab" < "ABC".
int CompareFolded(const WideString& a, const WideString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = FoldChar(a[i]), y = FoldChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int AnsiCompareTextImpl(const AnsiString& a, const AnsiString& b) {
  return CompareFolded(AnsiToWide(a), AnsiToWide(b));
}

int AnsiCompareStrImpl(const AnsiString& a, const AnsiString& b) {
  WideString wa = AnsiToWide(a), wb = AnsiToWide(b);
  int c = CompareFolded(wa, wb);
  // Strings that differ in more than case are already ordered; "abc" against "Abc" then gives -1,
  // because the first difference is a small letter in a.
  if (c != 0) return c;
  for (size_t i = 0; i < wa.size(); ++i)
    if (wa[i] != wb[i]) {
      bool aLower = FoldChar(wa[i]) != wa[i];
      return aLower ? -1 : 1;
    }
  return 0;
}

// Byte length of the character that starts at s[i] in the ANSI code page.
size_t CharLen(const AnsiString& s, size_t i) {
  // A lead byte in the last position counts as one byte.
  return (i + 1 < s.size() && rtl::IsDBCSLeadByte(uint8_t(s[i]))) ? 2 : 1;
}

}  // namespace

void TStrings::Error(const char* fmt, int64_t index) { throw EStringListError(tess::Fmt(fmt, {index})); }
void TStrings::Error(const char* text) { throw EStringListError(text); }

int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const { return AnsiCompareTextImpl(a, b); }

void TStrings::Put(int index, const AnsiString& s) {
  // The object survives the replacement.
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

int TStrings::Add(const AnsiString& s) {
  int i = GetCount();
  Insert(i, s);
  return i;
}

int TStrings::AddObject(const AnsiString& s, TObject* obj) {
  int i = Add(s);
  PutObject(i, obj);
  return i;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

// Both positions are written in one update; the first item's text and object are saved before
// being overwritten.
void TStrings::Exchange(int a, int b) {
  BeginUpdate();
  rtl::ScopeExit done([&] { EndUpdate(); });
  AnsiString sa = Get(a);
  TObject* oa = GetObject(a);
  Put(a, Get(b));
  PutObject(a, GetObject(b));
  Put(b, sa);
  PutObject(b, oa);
}

void TStrings::Move(int from, int to) {
  if (from == to) return;
  BeginUpdate();
  rtl::ScopeExit done([&] { EndUpdate(); });
  AnsiString s = Get(from);
  TObject* o = GetObject(from);
  // to is read after the deletion: Move(0, 2) on [a, b, c] gives [b, c, a].
  Delete(from);
  InsertObject(to, s, o);
}

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < GetCount(); ++i) {
    AnsiString s = Get(i);
    // The name is the text before the first separator; lines without one never match.
    size_t p = s.find(nameValueSeparator_);
    if (p != AnsiString::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* obj) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

void TStrings::AddStrings(TStrings* strings) {
  BeginUpdate();
  rtl::ScopeExit done([&] { EndUpdate(); });
  for (int i = 0; i < strings->GetCount(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TStrings::Assign(TPersistent* source) {
  if (auto* src = dynamic_cast<TStrings*>(source)) {
    // Assigning a list to itself does nothing. Delimiter, quote and separator are copied along
    // with the strings and objects.
    if (src == this) return;
    BeginUpdate();
    {
      rtl::ScopeExit done([&] { EndUpdate(); });
      Clear();
      delimiter_ = src->delimiter_;
      quoteChar_ = src->quoteChar_;
      nameValueSeparator_ = src->nameValueSeparator_;
      AddStrings(src);
    }
    return;
  }
  TPersistent::Assign(source);
}

bool TStrings::Equals(TStrings* other) const {
  if (!other || other->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != other->Get(i)) return false;
  return true;
}

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate and EndUpdate reach SetUpdateState; unmatched EndUpdate calls
  // are ignored.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

AnsiString TStrings::GetTextStr() const {
  AnsiString out;
  for (int i = 0; i < GetCount(); ++i) {
    out += Get(i);
    // Every line ends with CRLF, the last one too; an empty list gives an empty string.
    out += "\r\n";
  }
  return out;
}

void TStrings::SetTextStr(const AnsiString& text) {
  BeginUpdate();
  rtl::ScopeExit done([&] { EndUpdate(); });
  Clear();
  for (auto& line : rtl::SplitLines(std::string_view(text))) Add(line);
}

AnsiString TStrings::DelimitedText() const {
  int n = GetCount();
  // A single empty item becomes two quote characters, so it reads back as one item and not as
  // none.
  if (n == 1 && Get(0).empty()) return AnsiString(2, quoteChar_);
  AnsiString out;
  for (int i = 0; i < n; ++i) {
    AnsiString s = Get(i);
    bool quote = false;
    for (size_t k = 0; k < s.size(); k += CharLen(s, k)) {
      char c = s[k];
      // A single-byte control character, space, quote or delimiter forces quotes; bytes inside
      // double-byte characters are skipped. Items "a b" and "c" give "a b" in quotes, then a
      // comma, then c.
      if (CharLen(s, k) == 1 && (uint8_t(c) <= ' ' || c == quoteChar_ || c == delimiter_)) {
        quote = true;
        break;
      }
    }
    if (quote) {
      AnsiString q(1, quoteChar_);
      for (size_t k = 0; k < s.size();) {
        size_t len = CharLen(s, k);
        // Quote characters inside the item are doubled.
        if (len == 1 && s[k] == quoteChar_) q += quoteChar_;
        q.append(s, k, len);
        k += len;
      }
      q += quoteChar_;
      s = q;
    }
    if (i > 0) out += delimiter_;
    out += s;
  }
  return out;
}

void TStrings::SetDelimitedText(const AnsiString& text) {
  BeginUpdate();
  rtl::ScopeExit done([&] { EndUpdate(); });
  Clear();
  size_t p = 0, n = text.size();
  auto blank = [&](size_t i) { return i < n && uint8_t(text[i]) >= 1 && uint8_t(text[i]) <= ' '; };
  while (blank(p)) ++p;
  // A NUL byte ends the text.
  while (p < n && text[p] != '\0') {
    AnsiString s;
    if (text[p] == quoteChar_) {
      ++p;
      while (p < n) {
        size_t len = CharLen(text, p);
        if (len == 1 && text[p] == quoteChar_) {
          // Two quotes in a row give one quote; a single one closes the item.
          if (p + 1 < n && text[p + 1] == quoteChar_) {
            s += quoteChar_;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s.append(text, p, len);
        p += len;
      }
    } else {
      // Unquoted items end at any blank or the delimiter, so a b gives two items.
      while (p < n && !(uint8_t(text[p]) <= ' ') && text[p] != delimiter_) {
        size_t len = CharLen(text, p);
        s.append(text, p, len);
        p += len;
      }
    }
    // a, "b""c" , gives the items a, b"c and an empty one for the closing delimiter.
    Add(s);
    while (blank(p)) ++p;
    if (p < n && text[p] == delimiter_) {
      // A delimiter at the very end stands before one more, empty, item.
      if (p + 1 >= n) Add(AnsiString());
      do ++p;
      while (blank(p));
    }
  }
}

AnsiString TStrings::CommaText() const {
  // The const method switches to comma and double quote for the call and then puts the old ones
  // back.
  TStrings* self = const_cast<TStrings*>(this);
  char d = delimiter_, q = quoteChar_;
  self->delimiter_ = ',';
  self->quoteChar_ = '"';
  AnsiString r = DelimitedText();
  self->delimiter_ = d;
  self->quoteChar_ = q;
  return r;
}

void TStrings::SetCommaText(const AnsiString& text) {
  char d = delimiter_, q = quoteChar_;
  delimiter_ = ',';
  quoteChar_ = '"';
  // The old delimiter and quote come back even if parsing throws.
  rtl::ScopeExit done([&] {
    delimiter_ = d;
    quoteChar_ = q;
  });
  SetDelimitedText(text);
}

AnsiString TStrings::Names(int index) const {
  AnsiString s = Get(index);
  size_t p = s.find(nameValueSeparator_);
  return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

AnsiString TStrings::Values(const AnsiString& name) const {
  int i = IndexOfName(name);
  return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStrings::SetValue(const AnsiString& name, const AnsiString& value) {
  int i = IndexOfName(name);
  // An empty value deletes the pair: SetValue("a", "") removes "a=1"; otherwise the line is added
  // or replaced.
  if (!value.empty()) {
    AnsiString line = name + nameValueSeparator_ + value;
    if (i < 0) Add(line);
    else Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

AnsiString TStrings::ValueFromIndex(int index) const {
  AnsiString s = Get(index);
  size_t p = s.find(nameValueSeparator_);
  return p == AnsiString::npos ? AnsiString() : s.substr(p + 1);
}

void TStrings::LoadFromFile(const WideString& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TStrings::LoadFromStream(TStream* stream) {
  // Reads from the current position to the end; a short read shrinks the buffer before the text is
  // split into lines.
  int64_t n = stream->Size() - stream->Position();
  std::string bytes(size_t(std::max<int64_t>(n, 0)), '\0');
  if (n > 0) bytes.resize(size_t(stream->Read(bytes.data(), n)));
  SetTextStr(bytes);
}

void TStrings::SaveToFile(const WideString& fileName) const {
  TFileStream f(fileName, fmCreate);
  SaveToStream(&f);
}

void TStrings::SaveToStream(TStream* stream) const {
  AnsiString t = GetTextStr();
  // Writes GetTextStr, so the stream ends with CRLF.
  stream->WriteBuffer(t.data(), int64_t(t.size()));
}

void TStrings::DefineProperties(TFiler& filer) {
  bool hasData;
  // With an ancestor list, the strings are stored only if they differ from it; without one, only
  // if there are any.
  if (auto* anc = dynamic_cast<TStrings*>(filer.Ancestor())) hasData = !Equals(anc);
  else hasData = GetCount() > 0;
  filer.DefineProperty("Strings", [this](TReader& r) { ReadData(r); }, [this](TWriter& w) { WriteData(w); },
                       hasData);
}

void TStrings::ReadData(TReader& reader) {
  reader.ReadListBegin();
  BeginUpdate();
  {
    rtl::ScopeExit done([&] { EndUpdate(); });
    // The list is cleared before reading, so the stream replaces the contents.
    Clear();
    while (!reader.EndOfList()) Add(reader.ReadString());
  }
  reader.ReadListEnd();
}

void TStrings::WriteData(TWriter& writer) {
  writer.WriteListBegin();
  for (int i = 0; i < GetCount(); ++i) writer.WriteString(Get(i));
  writer.WriteListEnd();
}

// ---------------------------------------------------------------- TStringList

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  items_.clear();
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) Error(kListIndexError, index);
}

void TStringList::Changed() {
  // Both events are silent during an update; SetUpdateState fires Changing at its start and
  // Changed at its end.
  if (!updating_ && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (!updating_ && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  updating_ = updating;
  if (updating) Changing();
  else Changed();
}

AnsiString TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[size_t(index)].text;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[size_t(index)].object;
}

void TStringList::Put(int index, const AnsiString& s) {
  // A sorted list refuses Put because new text could break the order.
  if (sorted_) Error(kSortedListError);
  CheckIndex(index);
  Changing();
  items_[size_t(index)].text = s;
  Changed();
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  items_[size_t(index)].object = obj;
  Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const AnsiString& s, TObject* obj) {
  int index;
  if (!sorted_) {
    index = GetCount();
  } else if (Find(s, index)) {
    switch (duplicates_) {
      case dupIgnore: return index;
      case dupError: Error(kDuplicateString);
      case dupAccept: break;
    }
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* obj) {
  // Sorted lists refuse positional inserts.
  if (sorted_) Error(kSortedListError);
  if (index < 0 || index > GetCount()) Error(kListIndexError, index);
  InsertItem(index, s, obj);
}

void TStringList::InsertItem(int index, const AnsiString& s, TObject* obj) {
  // Does no checks of its own; its callers check the index or choose it.
  Changing();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  items_.shrink_to_fit();
  Changed();
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  Changing();
  ExchangeItems(a, b);
  Changed();
}

void TStringList::ExchangeItems(int a, int b) { std::swap(items_[size_t(a)], items_[size_t(b)]); }

// Binary search over a list sorted by CompareStrings. index ends at the first match or the
// insertion point: in [a, c, e], "d" gives 2 and false.
bool TStringList::Find(const AnsiString& s, int& index) const {
  bool found = false;
  int lo = 0, hi = GetCount() - 1;
  while (lo <= hi) {
    int i = (lo + hi) >> 1;
    int c = CompareStrings(items_[size_t(i)].text, s);
    if (c < 0) {
      lo = i + 1;
    } else {
      hi = i - 1;
      if (c == 0) {
        found = true;
        // Unless duplicates are accepted, the search ends on the match instead of walking to the
        // first equal one.
        if (duplicates_ != dupAccept) lo = i;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int i;
  return Find(s, i) ? i : -1;
}

int TStringList::IndexOfName(const AnsiString& name) const {
  if (!sorted_) return TStrings::IndexOfName(name);
  // The search uses name plus separator. In [a=1, b=2], the key "b=" falls before "b=2" at index
  // 1, and the prefix check confirms it.
  AnsiString key = name + NameValueSeparator();
  int i;
  Find(key, i);
  if (i < GetCount()) {
    const AnsiString& s = items_[size_t(i)].text;
    if (s.size() >= key.size() && CompareStrings(s.substr(0, key.size()), key) == 0) return i;
  }
  return -1;
}

void TStringList::Sort() {
  CustomSort([](TStringList* l, int a, int b) {
    return l->CompareStrings(l->items_[size_t(a)].text, l->items_[size_t(b)].text);
  });
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  // Sorted lists and lists under two items are left alone, so a sort must run before sorted_ is
  // set.
  if (sorted_ || GetCount() < 2) return;
  Changing();
  QuickSort(0, GetCount() - 1, compare);
  Changed();
}

// Partition around the item at p; when that item is swapped, p follows it. The left part recurses
// while the outer loop handles the right.
void TStringList::QuickSort(int lo, int hi, TStringListSortCompare compare) {
  int i;
  do {
    i = lo;
    int j = hi, p = (lo + hi) >> 1;
    do {
      while (compare(this, i, p) < 0) ++i;
      while (compare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) ExchangeItems(i, j);
        if (p == i) p = j;
        else if (p == j) p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j) QuickSort(lo, j, compare);
    lo = i;
  } while (i < hi);
}

void TStringList::SetSorted(bool v) {
  if (sorted_ == v) return;
  // The sort runs while sorted_ is still false, since CustomSort skips sorted lists; turning
  // sorting off keeps the current order.
  if (v) Sort();
  sorted_ = v;
}

void TStringList::SetCaseSensitive(bool v) {
  if (caseSensitive_ == v) return;
  caseSensitive_ = v;
  // A sorted list is put in the order of the new comparison at once.
  if (sorted_) {
    // sorted_ is cleared around Sort because CustomSort skips sorted lists.
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

void TStringList::SetCapacity(int n) {
  if (n < GetCount()) Error(kListCapacityError, n);
  items_.reserve(size_t(n));
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  return caseSensitive_ ? AnsiCompareStrImpl(a, b) : AnsiCompareTextImpl(a, b);
}

// ================================================================ class registration

namespace {
std::mutex gClassMutex;
std::map<std::string, TClass>& ClassTable() {
  static std::map<std::string, TClass> table;
  return table;
}
}  // namespace

void RegisterClass(TClass cls) {
  std::lock_guard<std::mutex> lock(gClassMutex);
  // Keys are upper-cased, so lookups ignore case, and registering a name again replaces the class.
  ClassTable()[rtl::UpperCase(std::string_view(cls->Name))] = cls;
}
void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}
TClass GetClass(std::string_view name) {
  std::lock_guard<std::mutex> lock(gClassMutex);
  auto it = ClassTable().find(rtl::UpperCase(name));
  return it == ClassTable().end() ? nullptr : it->second;
}
TClass FindClass(std::string_view name) {
  TClass c = GetClass(name);
  // GetClass returns nullptr for an unknown name; FindClass throws.
  if (!c) throw EClassNotFound(tess::Fmt("Class %s not found", {AnsiString(name)}));
  return c;
}

// ================================================================ TComponent

void TComponent::DeclareProperties(TPropertyList& p) {
  // Name is not stored as an ordinary property; Tag is stored only when it is not 0.
  p.Prop("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  p.Prop("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
  if (!state_.Contains(csDestroying)) Destroying();
}

TComponent::~TComponent() {
  // Marks the tree as destroying, tells subscribers, frees owned components and finally leaves the
  // owner.
  Destroying();
  // Tell everyone who asked; each subscriber also forgets us.
  while (!freeNotifies_.empty()) {
    TComponent* c = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& theirs = c->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  // Marks all descendants; a component already marked stops the walk.
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    // Each child is removed, with notification, before it is freed, last first.
    RemoveComponent(c);
    c->Free();
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(tess::Fmt(kListIndexError, {index}));
  return components_[size_t(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& v = owner_->components_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty()) return nullptr;
  // Only direct children are searched, ignoring case; an empty name finds nothing.
  for (TComponent* c : components_)
    if (rtl::SameText(std::string_view(c->name_), std::string_view(name))) return c;
  return nullptr;
}

void TComponent::ValidateRename(TComponent* c, const AnsiString& curName, const AnsiString& newName) {
  // A change of case only, or an empty name, is allowed; otherwise a sibling with the new name is
  // refused.
  if (c && !rtl::SameText(std::string_view(curName), std::string_view(newName)) && !newName.empty() &&
      FindComponent(newName))
    throw EComponentError(tess::Fmt("A component named %s already exists", {newName}));
}

void TComponent::SetName(const AnsiString& newName) {
  if (name_ == newName) return;
  if (!newName.empty() && !IsValidIdent(newName))
    throw EComponentError(tess::Fmt("'%s' is not a valid component name", {newName}));
  // An unowned component passes nullptr, so no duplicate check applies.
  if (owner_) owner_->ValidateRename(this, name_, newName);
  else ValidateRename(nullptr, name_, newName);
  name_ = newName;
}

void TComponent::Insert(TComponent* c) {
  // Insert and Remove only adjust the list and the owner pointer, without notifications or checks.
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::Remove(TComponent* c) {
  c->owner_ = nullptr;
  components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

void TComponent::InsertComponent(TComponent* c) {
  // The component leaves its previous owner first and inherits the designing state of its new one.
  if (c->owner_) c->owner_->RemoveComponent(c);
  ValidateRename(c, AnsiString(), c->name_);
  Insert(c);
  if (state_.Contains(csDesigning)) c->SetDesigning(true);
  Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  // Notification runs before removal, so handlers still see the component as owned.
  Notification(c, opRemove);
  Remove(c);
}

void TComponent::Notification(TComponent* c, TOperation op) {
  if (op == opRemove && c) RemoveFreeNotification(c);
  // Owned components hear about every insertion and removal too, so a
  // component can clear its reference to a sibling that goes away.
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    // A handler may remove components, so the index is checked again on each pass.
    if (i >= ComponentCount()) continue;
    components_[size_t(i)]->Notification(c, op);
  }
}

void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) {
    // The link is made both ways; the second call finds it already present and stops. Null and
    // self are ignored.
    freeNotifies_.push_back(c);
    c->FreeNotification(this);
  }
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  // Drops the link in both directions.
  RemoveNotification(c);
  c->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* c) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), c), freeNotifies_.end());
}

void TComponent::SetDesigning(bool designing, bool setChildren) {
  SetState(csDesigning, designing);
  if (setChildren)
    for (TComponent* c : components_) c->SetDesigning(designing);
}

void TComponent::ReadState(TReader& reader) { reader.ReadData(this); }
void TComponent::WriteState(TWriter& writer) { writer.WriteData(this); }
void TComponent::Loaded() { state_.Exclude(csLoading); }

void TDataModule::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    // Only components with no parent that are not subcomponents are passed on.
    if (!c->HasParent() && !c->ComponentStyle().Contains(csSubComponent)) proc(c);
  }
}

// ================================================================ TStreamAdapter

TStreamAdapter::TStreamAdapter(TStream* stream, TStreamOwnership ownership) : stream_(stream), ownership_(ownership) {}

TStreamAdapter::~TStreamAdapter() {
  // The stream is deleted only when it is owned.
  if (ownership_ == soOwned) delete stream_;
}

HRESULT TStreamAdapter::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (!pv) return STG_E_INVALIDPOINTER;
  // Exceptions from the stream become HRESULT codes instead of leaving the COM call.
  try {
    int64_t n = stream_->Read(pv, cb);
    if (pcbRead) *pcbRead = ULONG(std::max<int64_t>(n, 0));
    return S_OK;
  } catch (...) {
    return S_FALSE;
  }
}

HRESULT TStreamAdapter::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (!pv) return STG_E_INVALIDPOINTER;
  try {
    int64_t n = stream_->Write(pv, cb);
    if (pcbWritten) *pcbWritten = ULONG(std::max<int64_t>(n, 0));
    return S_OK;
  } catch (...) {
    return STG_E_CANTSAVE;
  }
}

HRESULT TStreamAdapter::Seek(int64_t move, DWORD origin, uint64_t* newPosition) {
  if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
  try {
    // The origin is cast by value, and a negative resulting position is reported as an invalid
    // function.
    int64_t p = stream_->Seek(move, TSeekOrigin(origin));
    if (p < 0) return STG_E_INVALIDFUNCTION;
    if (newPosition) *newPosition = uint64_t(p);
    return S_OK;
  } catch (...) {
    return STG_E_INVALIDPOINTER;
  }
}

HRESULT TStreamAdapter::SetSize(uint64_t newSize) {
  try {
    stream_->SetSize(int64_t(newSize));
    // Success is confirmed by reading back the size.
    return stream_->Size() == int64_t(newSize) ? S_OK : E_FAIL;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT TStreamAdapter::CopyTo(IStream* target, uint64_t cb, uint64_t* cbRead, uint64_t* cbWritten) {
  uint64_t readTotal = 0, writtenTotal = 0;
  std::vector<uint8_t> buf(32768);
  HRESULT hr = S_OK;
  // Copies in 32 KiB chunks until cb is used up, the source ends, the target fails or a write
  // falls short; both totals are reported in every case.
  while (cb > 0) {
    ULONG want = ULONG(std::min<uint64_t>(cb, buf.size()));
    int64_t got = stream_->Read(buf.data(), want);
    if (got <= 0) break;
    readTotal += uint64_t(got);
    ULONG w = 0;
    hr = target->Write(buf.data(), ULONG(got), &w);
    writtenTotal += w;
    if (FAILED(hr) || w != ULONG(got)) break;
    cb -= uint64_t(got);
  }
  if (cbRead) *cbRead = readTotal;
  if (cbWritten) *cbWritten = writtenTotal;
  return hr;
}

HRESULT TStreamAdapter::Stat(STATSTG* statstg, DWORD) {
  if (!statstg) return STG_E_INVALIDPOINTER;
  try {
    *statstg = STATSTG();
    statstg->type = STGTY_STREAM;
    statstg->cbSize = uint64_t(stream_->Size());
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
