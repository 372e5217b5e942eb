#pragma once

namespace platform {

// How many processors this process may keep busy at once: those the system
// lets it run on (its affinity, which `taskset` and a container set), fewer
// where its share of processor time is capped (on Linux a control group's
// `cpu.max` quota, or the older `cpu.cfs_quota_us`, counted in whole
// processors, rounded up); at least 1.
unsigned usable_cores();

}  // namespace platform
