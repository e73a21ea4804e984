// LevelDB's write log as the document store checks and rewrites it before LevelDB reads it.

#include "FuzzInput.h"
#include "backend/database/LevelDbLog.h"

QUILLMERE_FUZZ_TARGET(leveldb_log)
{
    const LevelDbLog::Contents contents = LevelDbLog::read(fuzzBytes(data, size));
    // The sound records, written again, read back whole and unchanged.
    const LevelDbLog::Contents rewritten = LevelDbLog::read(LevelDbLog::write(contents.records));
    FUZZ_EXPECT(!rewritten.damaged);
    FUZZ_EXPECT(rewritten.records == contents.records);
    return 0;
}
