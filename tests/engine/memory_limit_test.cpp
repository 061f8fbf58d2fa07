// How much memory one web process may take, by the machine's memory: a
// quarter of it, never more than 4 GiB, and 4 GiB where the machine cannot
// tell.

#include <gtest/gtest.h>

#include <ostream>

#include "engine/memory_limit.h"

namespace tarvenna {
namespace {

constexpr long kPage = 4096;
constexpr long kMiB = 1024 * 1024 / kPage;  // pages in a megabyte
constexpr long kGiB = 1024 * kMiB;

struct Machine {
  const char* name;
  long pages;
  long page_size;
  unsigned limit_mb;
};

void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.name; }

const Machine kMachines[] = {
    {"Small", 2 * kGiB, kPage, 512},
    {"FourGiB", 4 * kGiB, kPage, 1024},
    {"EightGiB", 8 * kGiB, kPage, 2048},
    {"JustBelowSixteenGiB", 16 * kGiB - kMiB, kPage, 4095},
    {"SixteenGiB", 16 * kGiB, kPage, 4096},
    {"TwentyFourGiB", 24 * kGiB, kPage, 4096},
    {"OneTiB", 1024 * kGiB, kPage, 4096},
    // Counted in pages of another size.
    {"LargePages", 8 * kGiB / 16, 16 * kPage, 2048},
    // A few megabytes: never no limit at all.
    {"Tiny", 3 * kMiB, kPage, 1},
    {"PagesUnknown", -1, kPage, 4096},
    {"PageSizeUnknown", 8 * kGiB, -1, 4096},
    {"NoPages", 0, kPage, 4096},
};

class MemoryLimit : public ::testing::TestWithParam<Machine> {};

TEST_P(MemoryLimit, IsAQuarterOfTheMachineUpTo4GiB) {
  EXPECT_EQ(engine::WebMemoryLimitMb(GetParam().pages, GetParam().page_size), GetParam().limit_mb);
}

INSTANTIATE_TEST_SUITE_P(Machines, MemoryLimit, ::testing::ValuesIn(kMachines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvenna
