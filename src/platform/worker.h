// Work handed to a worker thread, for a load that can go on meanwhile (a scene build making its
// meshes, shapes and sounds): the future's get() waits for it and passes on what it threw. Where no
// thread can be had, the work is done by the first get() instead. A future from here waits for its
// work when it is destroyed, so whatever the work reads must outlive the future.
#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace splitrace::platform {

template <class Work>
std::future<std::invoke_result_t<std::decay_t<Work>>> on_worker(Work&& work) {
    try {
        return std::async(std::launch::async, std::forward<Work>(work));
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::forward<Work>(work));
    }
}

}  // namespace splitrace::platform
