#pragma once
// Posting keys: every posted line carries a key made before it is sent, stored with it in its
// journal under a unique index (kPostingKeyColumn). A posting whose answer was lost (the
// connection cut after the commit left) is then asked after by its key instead of being guessed
// at, and a line sent again is recognised and not stored twice.
#include <string>

namespace kestrel {

struct JournalLine;

// A new random key (a version 4 UUID, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"), for a form's line.
std::string NewPostingKey();
// The SHA-256 of a file's bytes in hexadecimal, for the keys of its lines.
std::string ContentHash(const std::string& bytes);
// The key of an import file's line: the file's hash and the line's number in it.
std::string ImportLineKey(const std::string& contentHash, long lineNumber);

// What a key lookup found.
enum class KeyPresence {
    Saved,     // a journal line carries the key
    NotSaved,  // the journal holds no line with the key
    Unknown,   // the journal could not be read (the database cannot be reached)
};

// A form's key for the line it is about to post. The same line sent again after a failure keeps
// its key (so a second click after a lost answer finds the first posting instead of making a
// second); another line gets a new one. The voucher number is not part of what is compared: the
// ledger may have given the line one in the failed attempt.
class PostingKeyKeeper {
public:
    // Sets line.key.
    void Stamp(JournalLine& line);
    // After the posting: a line that is stored (posted, or found posted) needs its key no more.
    void Settled(bool stored);

private:
    std::string lineText_;
    std::string key_;
};

}  // namespace kestrel
