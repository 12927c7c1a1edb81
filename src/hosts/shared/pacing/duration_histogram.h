// Durations counted in 10-microsecond steps up to 20 ms (longer ones in the
// last step), for the figures a front end gives of its frames: the window's
// frame times at the end of a run, the page's own work a frame. Fixed
// memory and a constant cost to add, however long the run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace frontend {

class DurationHistogram {
 public:
  static constexpr int64_t kStepNs = 10'000;
  static constexpr int kSteps = 2000;

  void Add(int64_t ns) {
    const int64_t step = std::clamp<int64_t>(ns / kStepNs, 0, kSteps - 1);
    ++counts_[static_cast<size_t>(step)];
    ++total_;
    most_ = std::max(most_, ns);
  }
  // The upper end of the step that holds quantile q (0..1), in milliseconds;
  // 0 with none.
  double QuantileMs(double q) const {
    if (total_ == 0) return 0;
    const auto rank =
        static_cast<uint64_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(total_ - 1));
    uint64_t seen = 0;
    for (size_t i = 0; i < counts_.size(); ++i) {
      seen += counts_[i];
      if (seen > rank) return static_cast<double>((static_cast<int64_t>(i) + 1) * kStepNs) / 1e6;
    }
    return MostMs();
  }
  // The longest, exactly.
  double MostMs() const { return static_cast<double>(most_) / 1e6; }
  uint64_t Count() const { return total_; }

 private:
  std::array<uint32_t, kSteps> counts_{};
  uint64_t total_ = 0;
  int64_t most_ = 0;
};

}  // namespace frontend
