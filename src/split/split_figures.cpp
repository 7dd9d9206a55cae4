/*
 * Keeps the latest recorded figures for the whole process behind one mutex.
 */
#include "split/split_figures.h"

#include <mutex>

namespace split {
namespace {

std::mutex figures_mutex;
SplitFigures figures;

}  // namespace

SplitFigures last_split_figures() {
  std::lock_guard<std::mutex> lock(figures_mutex);
  // Copied before the lock is released, so two splits' figures never mix.
  return figures;
}

void record_split_figures(const SplitFigures& last) {
  std::lock_guard<std::mutex> lock(figures_mutex);
  figures = last;
}

}  // namespace split
