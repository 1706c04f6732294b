#!/usr/bin/env bash
# velmaro-check against its peers on one generated program, whole process:
# the lexical check against grep for the characters outside the alphabet and
# wc -l, both analyses, gcc -fsyntax-only on a C-compatible 10 MB part; then
# the same program, one whose names are used out of order, a teacher's
# folder of 10,000 small programs, and names chosen to collide under an
# unkeyed hash against random ones, on 1, 2 and all processors; the output
# formats against the text output on the folder and on the program, on 1, 2
# and all processors; then the growth
# from 10 MB to 100 MB on the worst shapes. Prints medians of alternating
# runs, ratios and peak memory.
#
#   bash bench/peers.sh            # ROUNDS=5 runs of each command by default
#   ROUNDS=9 SIZE_MB=100 bash bench/peers.sh
#   CHECK=/elsewhere/velmaro-check bash bench/peers.sh   # another build of the checker
#   ONLY=folder bash bench/peers.sh   # only the folder's rows on 1, 2 and all processors
#   ONLY=folder FORMAT_FILES=200000 bash bench/peers.sh   # the formats on a folder of more files
#
# A whole run (ONLY unset) is also kept as docs/perf-runs/DATE-MACHINE.md,
# headed by the machine, the commit and the settings it ran with; RUN_FILE=
# names another file, RUN_FILE=none keeps none. The file is written only when
# the run ends well, so that a broken run leaves no half table behind.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${ROUNDS:-5}
only=${ONLY:-}
[ -z "$only" ] || [ "$only" = folder ] || { echo "ONLY is folder or unset" >&2; exit 1; }
size_mb=${SIZE_MB:-100}
for tool in hyperfine gcc taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (bash scripts/deps)" >&2; exit 1; }
done

if [ -z "${CHECK:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target velmaro-check >/dev/null
fi
check=${CHECK:-$PWD/build/release/velmaro-check}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The machine as a file name reads it: the processor's model, else the host.
cpu_model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
machine=$(printf '%s' "${cpu_model:-$(hostname)}" | tr 'A-Z' 'a-z' | tr -cs 'a-z0-9' '-' | sed 's/^-*//; s/-*$//')
run_file=${RUN_FILE:-docs/perf-runs/$(date -u +%F)-$machine.md}
[ -z "$only" ] || run_file=none
if [ "$run_file" != none ]; then
  # Everything below goes to the terminal and to the run's file.
  exec 3>&1 > >(tee "$work/run.txt")
  tee_pid=$!
  echo "# Benchmark run $(date -u +%F), $machine"
  echo
  echo "Written by \`bash bench/peers.sh\` (ROUNDS=$rounds, SIZE_MB=$size_mb)."
  echo
  echo "- machine: ${cpu_model:-unknown processor}, $(nproc) processors, $(awk '/^MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) of memory, Linux $(uname -r), host \`$(hostname)\`"
  echo "- checker: \`$check\`$( [ -n "${CHECK:-}" ] || echo ", release build of commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ' with changes')")"
  echo "- peers: $(grep --version | head -n 1), $(gcc --version | head -n 1), $(wc --version | head -n 1), $(hyperfine --version)"
  echo "- load when it began: $(cut -d ' ' -f 1-3 /proc/loadavg)"
  echo
  echo '```'
fi

# The texts, from the benchmarks' own program generator and a few worst shapes.
cat >"$work/generate.cpp" <<'EOF'
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bench/flood.h"
#include "bench/program.h"

int main(int argc, char** argv) {
  const std::string shape = argv[1];
  if (shape == "folder") {  // a teacher's folder: COUNT small programs in DIR
    const std::size_t count = std::strtoull(argv[2], nullptr, 10);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = std::string(argv[3]) + "/p" + std::to_string(1000000 + i) + ".txt";
      const std::string text = velmaro::bench::program(200 + i % 100);
      std::FILE* file = std::fopen(name.c_str(), "wb");
      if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
          std::fclose(file) != 0)
        return 1;
    }
    return 0;
  }
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
  std::string text;
  if (shape == "program") {
    text = velmaro::bench::program(bytes);
  } else if (shape == "c") {  // int/float/double declarations and assignments are C
    text = "int main(void) {\r\n" + velmaro::bench::program(bytes) + "return 0;\r\n}\r\n";
  } else if (shape == "foreign") {  // one foreign character after another
    for (std::size_t i = 0; text.size() < bytes; ++i) text += i % 80 == 79 ? "\r\n" : "#";
  } else if (shape == "repeated") {  // thousands of names, each declared again and again
    for (std::size_t i = 0; text.size() < bytes; ++i)
      text += "int v" + std::to_string(i % 5000) + " = " + std::to_string(i % 100) + ";\r\n";
  } else if (shape == "long-lines") {  // the program on lines of about a megabyte
    text = velmaro::bench::program(bytes);
    std::size_t kept = 0;
    for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2)
      if (++kept % 20000) text.replace(p, 2, "  ");
  } else if (shape == "out-of-order") {  // names used as a large program uses them
    static const char* const kTypes[] = {"int", "float", "double"};
    std::size_t names = 0;
    for (; text.size() < bytes / 10; ++names)
      text += std::string(kTypes[names % 3]) + " a" + std::to_string(names) + " = " +
              std::to_string(names % 1000) + ", b" + std::to_string(names) + ";\r\n";
    std::mt19937_64 random(12);
    std::uniform_int_distribution<std::size_t> name(0, names - 1);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
      const std::size_t j = name(random), k = name(random), m = name(random);
      text += "a" + std::to_string(j) + " = a" + std::to_string(k) + " + ( b" +
              std::to_string(m) + " * 3 ) - " + std::to_string(i % 1000) + " ;\r\n";
    }
  } else if (shape == "small") {  // one of a teacher's folder of small programs
    text = velmaro::bench::program(bytes);
  } else if (shape == "one-statement") {  // a = a + a + ... ; as one statement
    text = "int a;\r\na = a";
    while (text.size() < bytes) text += " + a";
    text += ";\r\n";
  } else if (shape == "flood") {  // names that one unkeyed hash puts in one place
    text = velmaro::bench::namesProgram(velmaro::bench::floodNames(bytes / 40));
  } else if (shape == "random-names") {  // as many random names of the same length
    text = velmaro::bench::namesProgram(velmaro::bench::randomNames(bytes / 40));
  } else {
    return 2;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}
EOF
g++ -O2 -std=c++20 -I. "$work/generate.cpp" -o "$work/generate"
mb=$((1 << 20))
[ -n "$only" ] || "$work/generate" program $((size_mb * mb)) >"$work/program.txt"
[ -n "$only" ] || "$work/generate" c $((10 * mb)) >"$work/part.c"

# The characters outside the 80 symbols: * + , - . / 0-9 A-Z a-z = [ ] _ { } ( )
# CR, space, ; and the double quote. grep counts the lines that hold any; the
# pattern is read from a file so that no shell quoting stands in the way.
printf '%s\n' $'[^]*+,./0-9A-Za-z=_{}() ;"[\r-]' >"$work/foreign.pattern"

# Median seconds of each command, from ROUNDS alternating rounds of one run.
declare -A times
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
bench() {  # name=command ...
  local -a names=() cmds=()
  for entry in "$@"; do names+=("${entry%%=*}"); cmds+=("${entry#*=}"); done
  for ((r = 0; r < rounds; ++r)); do
    for i in "${!cmds[@]}"; do
      hyperfine -N -i --runs 1 --export-csv "$work/t.csv" "${cmds[$i]}" >/dev/null 2>&1
      # The mean, counted from the end: a command may hold a comma.
      times[${names[$i]}]+=" $(tail -n 1 "$work/t.csv" | awk -F, '{ print $(NF - 6) }')"
    done
  done
}
# (a command with findings exits 1: its peak counts all the same)
peak_mb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%.0f", $1 / 1024}' || true; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

program=$work/program.txt
if [ -z "$only" ]; then
  echo "== ${size_mb} MB program ($(wc -l <"$program") lines), medians of $rounds alternating runs"
  bench "lexical=$check --lexical $program" \
    "both=$check $program" \
    "grep=env LC_ALL=C grep -c -f $work/foreign.pattern $program" \
    "wc=wc -l $program"
  # gcc in rounds of its own: the memory it gives back at its exit can be
  # slow to fault in again for the next process (a third of a second of
  # system time for the copy of the file on the development machine), which
  # would be charged to whichever command follows it in a round.
  bench "gcc=gcc -fsyntax-only -x c $work/part.c"
  declare -A med
  for name in lexical both grep wc gcc; do med[$name]=$(echo "${times[$name]}" | median); done
  printf '%-34s %9s %9s %9s\n' command seconds 'x grep' 'peak MB'
  row() { printf '%-34s %9.3f %9s %9s\n' "$1" "${med[$2]}" "$(ratio "${med[$2]}" "${med[grep]}")" "$3"; }
  row "velmaro-check --lexical" lexical "$(peak_mb "$check" --lexical "$program")"
  row "velmaro-check (both analyses)" both "$(peak_mb "$check" "$program")"
  row "LC_ALL=C grep -c [^alphabet]" grep "$(peak_mb env LC_ALL=C grep -c -f "$work/foreign.pattern" "$program")"
  row "wc -l" wc "$(peak_mb wc -l "$program")"
  row "gcc -fsyntax-only (10 MB part)" gcc "$(peak_mb gcc -fsyntax-only -x c "$work/part.c")"
  echo "file: $(($(stat -c %s "$program") / mb)) MB"
fi

# The same commands restricted to one processor, to two, and on all of them.
[ -n "$only" ] || "$work/generate" out-of-order $((size_mb * mb)) >"$work/out-of-order.txt"
# 50,000 names that the name index's earlier, unkeyed hash put in its first
# slots, and as many random ones (a few seconds of brute force).
[ -n "$only" ] || "$work/generate" flood $((2 * mb)) >"$work/flood.txt"
[ -n "$only" ] || "$work/generate" random-names $((2 * mb)) >"$work/random-names.txt"
mkdir "$work/folder"
"$work/generate" folder 10000 "$work/folder"
echo
echo "== on 1, 2 and all processors ($(nproc)): seconds and x grep, medians of $rounds alternating runs"
[ -n "$only" ] || echo "   out-of-order: $(wc -l <"$work/out-of-order.txt") lines"
[ -n "$only" ] || echo "   flood, random-names: $(wc -c <"$work/flood.txt") bytes each"
echo "   folder: 10000 files, $(cat "$work"/folder/p*.txt | wc -c) bytes"
printf '%-14s %-10s %16s %16s %16s %8s\n' text command 'taskset -c 0' 'taskset -c 0,1' all 'peak MB'
# A command on the text, or on the folder's files in one run: their names are
# too many for one argument of hyperfine, so a shell in the folder names them.
on() {  # text command...
  local text=$1
  shift
  if [ "$text" = folder ]; then
    echo "sh -c 'cd $work/folder && exec $* p*.txt'"
  else
    echo "$* $work/$text.txt"
  fi
}
grep_foreign="env LC_ALL=C grep -c -f $work/foreign.pattern"
for text in ${only:-program out-of-order folder flood random-names}; do
  times=()
  for cpus in 0 0,1 all; do
    pin="taskset -c $cpus "
    [ "$cpus" = all ] && pin=
    bench "lexical$cpus=$pin$(on "$text" "$check" --lexical)" "both$cpus=$pin$(on "$text" "$check")" \
      "grep$cpus=$pin$(on "$text" "$grep_foreign")"
  done
  for command in lexical both grep; do
    line=$(printf '%-14s %-10s' "$text" "$command")
    for cpus in 0 0,1 all; do
      seconds=$(echo "${times[$command$cpus]}" | median)
      grep_seconds=$(echo "${times[grep$cpus]}" | median)
      line+=$(printf ' %8.3f %6sx' "$seconds" "$(ratio "$seconds" "$grep_seconds")")
    done
    case $command in
      lexical) run=$(on "$text" "$check" --lexical) ;;
      both) run=$(on "$text" "$check") ;;
      grep) run=$(on "$text" "$grep_foreign") ;;
    esac
    echo "$line $(printf '%8s' "$(eval "peak_mb $run")")"
    done
done

# The formats on a folder of many small files, named as a folder, against the
# text output; with the folder's rows.
format_files=${FORMAT_FILES:-20000}
mkdir "$work/many"
"$work/generate" folder "$format_files" "$work/many"
echo
echo "== output formats on a folder of $format_files small files, both analyses; seconds and x text, medians of $rounds alternating runs"
printf '%-18s %16s %16s %16s %8s\n' format 'taskset -c 0' 'taskset -c 0,1' all 'peak MB'
in_many() { echo "sh -c 'cd $work/many && exec $* .'"; }
times=()
for cpus in 0 0,1 all; do
  pin="taskset -c $cpus "
  [ "$cpus" = all ] && pin=
  bench "text$cpus=$pin$(in_many "$check")" "json$cpus=$pin$(in_many "$check" --format=json)" \
    "sarif$cpus=$pin$(in_many "$check" --format=sarif)" "csv$cpus=$pin$(in_many "$check" --format=csv)"
done
for format in text json sarif csv; do
  line=$(printf '%-18s' "--format=$format")
  for cpus in 0 0,1 all; do
    seconds=$(echo "${times[$format$cpus]}" | median)
    text_seconds=$(echo "${times[text$cpus]}" | median)
    line+=$(printf ' %8.3f %6sx' "$seconds" "$(ratio "$seconds" "$text_seconds")")
  done
  echo "$line $(printf '%8s' "$(eval "peak_mb $(in_many "$check" --format=$format)")")"
done

[ -z "$only" ] || exit 0

# The output formats on the same program (a finding on every assignment), each
# against the text output in the same alternating rounds; on all processors,
# on two and on one.
findings=$("$check" --format=gcc "$program" | wc -l || true)
echo
echo "== output formats, both analyses, $findings findings; medians of $rounds alternating runs"
printf '%-10s %-24s %9s %9s %9s %9s\n' cpus format seconds 'x text' 'peak MB' 'x file'
file_mb=$(awk -v b="$(stat -c %s "$program")" 'BEGIN { printf "%.1f", b / 1048576 }')
for cpus in all 0,1 0; do
  pin=()
  [ "$cpus" = all ] || pin=(taskset -c "$cpus")
  times=()
  bench "text=${pin[*]} $check $program" "gcc=${pin[*]} $check --format=gcc $program" \
    "json=${pin[*]} $check --format=json $program" "sarif=${pin[*]} $check --format=sarif $program" \
    "csv=${pin[*]} $check --format=csv $program" \
    "human=${pin[*]} $check --format=human $program" \
    "tables=${pin[*]} $check --format=json --tables $program"
  for format in text gcc json sarif csv human tables; do
    t=$(echo "${times[$format]}" | median)
    [ "$format" = text ] && text_time=$t
    options=(--format="$format")
    [ "$format" = tables ] && options=(--format=json --tables)
    peak=$(peak_mb "${pin[@]}" "$check" "${options[@]}" "$program") || true  # exit status 1: findings
    printf '%-10s %-24s %9.3f %9s %9s %9s\n' "$cpus" "${options[*]}" "$t" \
      "$(ratio "$t" "$text_time")" "$peak" "$(ratio "$peak" "$file_mb")"
  done
done

echo
echo "== growth from 10 MB to 100 MB, both analyses (lexical alone for the foreign characters)"
printf '%-16s %10s %10s %8s %10s\n' shape '10 MB s' '100 MB s' growth 'peak MB'
for shape in program foreign repeated long-lines one-statement; do
  mode=()
  [ "$shape" = foreign ] && mode=(--lexical)
  "$work/generate" "$shape" $((10 * mb)) >"$work/small.txt"
  "$work/generate" "$shape" $((100 * mb)) >"$work/large.txt"
  times=()
  bench "small=$check ${mode[*]} $work/small.txt" "large=$check ${mode[*]} $work/large.txt"
  small=$(echo "${times[small]}" | median)
  large=$(echo "${times[large]}" | median)
  printf '%-16s %10.3f %10.3f %7sx %10s\n' "$shape" "$small" "$large" "$(ratio "$large" "$small")" \
    "$(peak_mb "$check" "${mode[@]}" "$work/large.txt")"
done

if [ "$run_file" != none ]; then
  echo '```'
  exec >&3 3>&-
  wait "$tee_pid"
  mkdir -p "$(dirname "$run_file")"
  mv "$work/run.txt" "$run_file"
  echo "kept as $run_file" >&2
fi
