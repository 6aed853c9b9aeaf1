#pragma once
// Chapters spoken several at a time but finished strictly in chapter order: each goes to a
// temporary file of its own, and the files are committed (renamed into place) one after
// another in order. What the user sees on disk is what a one-at-a-time conversion gives: on
// the first failing chapter in order, the chapters before it are in place, no later file is
// committed, every temporary file is gone, and the error goes up unchanged.

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/cancellation.h"

namespace sorrelin {

// What became of one chapter position.
struct RenderedChapter {
    // The chapter's finished file, still under its temporary name; none when nothing is to
    // be written for it.
    std::unique_ptr<platform::AtomicFile> file;
    // What the caller wants to know about the position once it is done.
    int outcome = 0;
    double audioSeconds = 0;
};

// Works out position `index` on one of the worker threads (or on the caller's, with one
// worker). `stop` is requested when the work is cancelled or an earlier position failed: the
// work should then throw Cancelled soon.
using RenderPosition =
    std::function<RenderedChapter(std::size_t index, const platform::CancelToken& stop)>;
// Called on the caller's thread, in order, once position `index` is done and its file is in
// place.
using PositionDone = std::function<void(std::size_t index, const RenderedChapter& result)>;

// Renders positions 0 to count - 1 with up to `workers` at once (1: one after another on the
// caller's thread). Throws the first failure in position order, unchanged, or Cancelled soon
// after `cancel` is requested; the positions done before stay done.
void renderInOrder(std::size_t count, std::size_t workers, const platform::CancelToken* cancel,
                   const RenderPosition& render, const PositionDone& done);

}  // namespace sorrelin
