// Runs a fuzz target over files instead of under libFuzzer:
//   fuzz_corpus <target> <file or folder>...
// hands every file named on the command line, and every file in every folder named there, to the
// target's entry once. A finding shows as a sanitizer report or an abort, as it would under the
// fuzzer.

#include "FuzzInput.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Filled while the program's statics are made, before main() runs.
std::map<std::string, FuzzEntry> &fuzzTargets()
{
    static std::map<std::string, FuzzEntry> targets;
    return targets;
}

void listFuzzTargets()
{
    for (const auto &[name, entry] : fuzzTargets())
        std::fprintf(stderr, "  %s\n", name.c_str());
}

} // namespace

bool registerFuzzTarget(const char *name, FuzzEntry entry)
{
    return fuzzTargets().emplace(name, entry).second;
}

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\ntargets:\n", argv[0]);
        listFuzzTargets();
        return 2;
    }
    const auto target = fuzzTargets().find(argv[1]);
    if (target == fuzzTargets().end()) {
        std::fprintf(stderr, "no fuzz target %s; targets:\n", argv[1]);
        listFuzzTargets();
        return 2;
    }
    QStringList inputs;
    for (int i = 2; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                inputs.append(it.next());
        } else {
            inputs.append(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "no inputs given\n");
        return 2;
    }
    for (const QString &input : inputs) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(input));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        target->second(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    }
    std::printf("%lld inputs ran\n", static_cast<long long>(inputs.size()));
    return 0;
}
