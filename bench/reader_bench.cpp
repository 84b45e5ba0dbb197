// What the configuration readers cost on large inputs, against a baseline
// of the same lines measured in the same run: the same lines made comments
// for the directives, one file holding the same lines for the includes.
// Each case is read at n and at 2n directives (or files): the ratio to the
// baseline says what the case costs beyond reading its lines, and the
// growth from n to 2n (about 2 for a reading that is linear, about 4 for a
// quadratic one) says how it scales. The files are in memory, so the
// reader is measured, not the disk. No thresholds.
//   reader_bench [ROUNDS]    (default 5; the median of the rounds is taken)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "memory_config_tree.h"
#include "servers/apache_config.h"
#include "servers/mysql_options.h"
#include "steady_clock.h"

namespace {

const Text kApacheMain = "C:\\ap\\conf\\httpd.conf";
const Text kMySqlMain = "C:\\m\\my.ini";

// The files of one measured reading, and the reading itself.
struct Input {
  MemoryConfigTree tree;
  std::function<size_t(const ConfigAccess&)> read;  // the facts read, so that nothing is optimised away
};

Input ApacheInput(const Text& httpdConf) {
  Input input;
  input.tree.Add(kApacheMain, httpdConf);
  input.read = [](const ConfigAccess& access) {
    const ApacheConfig config = ParseApacheConfig(kApacheMain, "C:\\ap", access);
    return config.listens.size() + config.modules.size() + config.problems.size() + config.filesRead.size();
  };
  return input;
}

Input MySqlInput(const Text& myIni) {
  Input input;
  input.tree.Add(kMySqlMain, myIni);
  input.read = [](const ConfigAccess& access) {
    const MySqlOptions options = ParseMySqlOptions({kMySqlMain}, access);
    return options.serverOptions.size() + options.problems.size() + options.filesRead.size();
  };
  return input;
}

// The text with every line made a comment: as many lines and bytes, for
// nothing but reading them.
Text CommentedOut(const Text& text) {
  Text commented;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find('\n', begin);
    commented += ConcatText("#", text.substr(begin, end - begin), "\n");
    begin = end + 1;
  }
  return commented;
}

// n Define lines, then every eighth variable tested by <IfDefine> and
// looked up.
Text Defines(int n) {
  Text text;
  for (int i = 0; i < n; ++i) text += ConcatText("Define V", std::to_string(i), " C:/www/", std::to_string(i), "\n");
  for (int i = 0; i < n; i += 8) {
    const Text name = ConcatText("V", std::to_string(i));
    text += ConcatText("<IfDefine ", name, ">\nDocumentRoot ${", name, "}\n</IfDefine>\n");
  }
  return text;
}

// n LoadModule lines, each module tested by <IfModule>.
Text Modules(int n) {
  Text text;
  for (int i = 0; i < n; ++i) {
    const Text name = ConcatText("m", std::to_string(i), "_module");
    text += ConcatText("LoadModule ", name, " modules/mod_m", std::to_string(i), ".so\n<IfModule ", name,
                       ">\n</IfModule>\n");
  }
  return text;
}

Text Listens(int n) {
  Text text;
  for (int i = 0; i < n; ++i) text += ConcatText("Listen ", std::to_string(10000 + i), "\n");
  return text;
}

// n files of one Listen each, included as a folder.
Input ApacheIncludes(int n) {
  Input input = ApacheInput("Include conf/extra\n");
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\f%05d.conf", i);
    input.tree.Add(ConcatText("C:\\ap\\conf\\extra", name), ConcatText("Listen ", std::to_string(10000 + i), "\n"));
  }
  return input;
}

Text MySqlPorts(int n) {
  Text text;
  for (int i = 0; i < n; ++i) text += ConcatText("[mysqld]\nport=", std::to_string(10000 + i), "\n");
  return text;
}

// n files of one group each, included as a folder.
Input MySqlIncludes(int n) {
  Input input = MySqlInput("!includedir C:\\m\\conf.d\n");
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\f%05d.cnf", i);
    input.tree.Add(ConcatText("C:\\m\\conf.d", name), ConcatText("[mysqld]\nport=", std::to_string(10000 + i), "\n"));
  }
  return input;
}

double MedianMs(const Input& input, int rounds) {
  const ConfigAccess access = input.tree.Access();
  std::vector<double> times;
  size_t facts = 0;
  for (int round = 0; round < rounds; ++round) {
    const double start = bench::SteadyNowMs();
    facts += input.read(access);
    times.push_back(bench::SteadyNowMs() - start);
  }
  if (facts == 0) std::fprintf(stderr, "nothing was read\n");
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Case {
  const char* name;
  int n;  // directives, or files for the includes
  std::function<Input(int)> measured;
  std::function<Input(int)> baseline;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const Case cases[] = {
      {"Apache Define, <IfDefine>, ${}", 32000, [](int n) { return ApacheInput(Defines(n)); },
       [](int n) { return ApacheInput(CommentedOut(Defines(n))); }},
      {"Apache LoadModule, <IfModule>", 8000, [](int n) { return ApacheInput(Modules(n)); },
       [](int n) { return ApacheInput(CommentedOut(Modules(n))); }},
      {"Apache Include of a folder", 5000, ApacheIncludes, [](int n) { return ApacheInput(Listens(n)); }},
      {"MySQL !includedir", 5000, MySqlIncludes, [](int n) { return MySqlInput(MySqlPorts(n)); }},
  };
  std::printf("%-32s %8s %10s %10s %7s %7s\n", "case", "n", "ms", "base ms", "ratio", "growth");
  for (const Case& c : cases) {
    double previous = 0;
    for (int n : {c.n, 2 * c.n}) {
      const double measured = MedianMs(c.measured(n), rounds);
      const double baseline = MedianMs(c.baseline(n), rounds);
      std::printf("%-32s %8d %10.1f %10.1f %7.2f", c.name, n, measured, baseline, measured / baseline);
      if (previous > 0) std::printf(" %7.2f", measured / previous);
      std::printf("\n");
      previous = measured;
    }
  }
  return 0;
}
