// The maker's data store: the two course catalogues (folders and courses in
// one tree of nodes), the subtitle entries of each course with their cues,
// the glossary pairs, the members and the site settings. One SQLite file;
// every call is safe from the server's worker threads.
//
// The catalogue is read from an in-memory copy of the nodes table, so that
// the server's busiest pages do not queue for the file: the copy is made on
// first use and made again after any change, whether made through this
// store or by another program on the same file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace maker {

// Catalogue names of the nodes table.
inline constexpr const char* kFreeCatalogue = "free";
inline constexpr const char* kLinkedCatalogue = "linked";

// A folder or a course. All texts are UTF-8.
struct Node {
  int64_t id = 0;
  std::string catalogue = kFreeCatalogue;
  int64_t parent = 0;     // 0 = top level of its catalogue
  bool isFolder = false;
  std::string name;
  std::string note;       // shown after the name in parentheses
  std::string info;       // information text shown to members
  std::string url;        // a course page elsewhere; empty = this server's page
  int sort = 0;
  std::string added;      // day the node was added, "YYYY-MM-DD"
};

// One video of a course with its subtitle.
struct Entry {
  int64_t id = 0;
  int64_t course = 0;
  std::string name;    // the video's title, beginning with its number
  std::string detail;  // second text of the listing (length of the video)
};

struct Cue {
  int64_t startMs = 0;
  int64_t endMs = 0;
  std::string english;
  std::string chinese;  // the maker's own Chinese text
};

struct GlossaryPair {
  std::string english;
  std::string chinese;
};

struct Member {
  int64_t id = 0;
  std::string username;
  std::string passwordHash;
  int level = 1;
  std::string expires;  // "YYYY-MM-DD"; empty = never
};

class MakerStore {
 public:
  // Opens (creating when missing) the store file and its tables. Throws
  // std::runtime_error when the file cannot be opened.
  explicit MakerStore(const std::string& path);
  ~MakerStore();
  MakerStore(const MakerStore&) = delete;
  MakerStore& operator=(const MakerStore&) = delete;

  // Writing (seeding tool, tests). Texts are stored as given.
  void Clear();
  void Begin();
  void Commit();
  int64_t AddNode(const Node& node);
  int64_t AddEntry(const Entry& entry);
  void AddCue(int64_t entryId, int seq, const Cue& cue);
  void AddGlossaryPair(const GlossaryPair& pair);
  // Stores the member with a salted hash of the password, never the password.
  int64_t AddMember(const std::string& username, const std::string& password, int level, const std::string& expires);
  void SetSetting(const std::string& name, const std::string& value);

  // Reading (the server).
  std::optional<Node> GetNode(int64_t id);
  // Children of a node of one catalogue, folders and courses in listing order.
  std::vector<Node> Children(const std::string& catalogue, int64_t parent);
  // Courses of both catalogues whose name holds every word (case-insensitive
  // for ASCII letters), in listing order, at most limit of them. No words
  // lists every course.
  std::vector<Node> SearchCourses(const std::vector<std::string>& words, int limit);
  int CountCoursesAddedOn(const std::string& day);
  std::vector<Entry> Entries(int64_t courseId);
  std::optional<Entry> GetEntry(int64_t id);
  std::vector<Cue> Cues(int64_t entryId);
  std::vector<GlossaryPair> Glossary();
  std::optional<Member> FindMember(const std::string& username);
  std::string Setting(const std::string& name, const std::string& fallback = "");

 private:
  struct Impl;
  struct Catalogue;
  // The current copy of the catalogue (made again when the file changed).
  std::shared_ptr<const Catalogue> CurrentCatalogue();
  std::unique_ptr<Impl> impl_;
  std::mutex mutex_;
};

}  // namespace maker
