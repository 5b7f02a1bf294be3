// Drawing the profile of a line of 500 pipes, and redrawing one of 10 pipes, in drawings of
// growing size: the line stays the same, what grows is the drawing around it (the labelled
// sewer of n pipes).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_drawings.h"
#include "bench/bench_run.h"
#include "core/element_records.h"
#include "core/reference_lists.h"
#include "editing/pipe_node_records.h"
#include "profile/profile.h"

namespace {

using namespace bench_support;

void BM_DrawProfile(benchmark::State& state) {
    struct Line {
        Drawing d;
        std::vector<std::string> pipes;
    };
    fluvanet::Profile profile;
    const com::Variant at(com::SafeArray::FromDoubles({0, -2000, 0}));
    OnFreshDrawings(
        state,
        [&] {
            Line line{SewerLoop(state.range(0)), {}};
            line.pipes = ProfileLine(*line.d.doc, 500);
            return line;
        },
        [&](Line& line) {
            profile.DrawProfile(*line.d.doc, "L-1", "Sewer", "Gravity", "Road", line.pipes, at, false, "", true, 0,
                                true, true);
        });
}
BENCHMARK(BM_DrawProfile)->Apply([](auto* b) { Growth(b, {1000, 10000, 50000}); });

// Redrawing a profile of 10 pipes among a labelled sewer of n pipes, again and again in the
// same drawing, as the host redraws the flagged profiles one after another. The line leaves
// out the loop's first node, whose levels fall with n: what grows is only the drawing
// around the profile.
void BM_UpdateProfile(benchmark::State& state) {
    fluvanet::Profile profile;
    Drawing d = SewerLoop(state.range(0));
    const std::vector<std::string> line = ProfileLine(*d.doc, 10, 1);
    std::string id;
    if (!Timed(state, [&] {
            id = profile.DrawProfile(*d.doc, "L-1", "Sewer", "Gravity", "Road", line,
                                     com::Variant(com::SafeArray::FromDoubles({0, -2000, 0})), false, "", true, 0,
                                     true, true);
        }))
        return;
    // The first pipe names the profile's block by its identifier, new at each redraw.
    auto pipe = fluvanet::ObjectFromId(*d.doc, fluvanet::refs::LeadingKeys(line[1]).at(0));
    for (auto _ : state) {
        if (!Timed(state, [&] { profile.UpdateProfile(*d.doc, id); })) break;
        state.PauseTiming();
        id = fluvanet::refs::ReferenceKey(
            fluvanet::ElementRecord::Read(pipe).Text(fluvanet::pipe_entry::kProfileIds));
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UpdateProfile)->Apply([](auto* b) { Growth(b, {400, 50000}, 20); });

}  // namespace
