// The private CUPS scheduler the printing tests run against, started by the
// test command (tests/fixtures/cups/private-cups.sh) and found through
// CUPS_SERVER: its queues, the PDF each queue prints to, and its jobs.
#pragma once

#include "tests/support/program.h"
#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cups/cups.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::testing {

struct TCupsJob {
    int Id = 0;
    std::string Queue;
    std::string Title;
    ipp_jstate_t State = IPP_JSTATE_PENDING;
};

class TPrivateCups {
public:
    // The queues the scheduler starts with: one label printer and one other.
    static std::vector<std::string> StandardQueues() { return {"Archive_PDF", "Brother_9500PC"}; }

    TPrivateCups() {
        const char* server = std::getenv("CUPS_SERVER");
        if (server == nullptr || !std::filesystem::is_socket(server)) {
            throw std::runtime_error("no private CUPS scheduler: CUPS_SERVER names no socket");
        }
        folder_ = std::filesystem::path(server).parent_path();
        firstNewJob_ = LastJobId() + 1;
    }
    // Leaves the scheduler with its standard queues for the next test.
    ~TPrivateCups() { UseQueues(StandardQueues()); }
    TPrivateCups(const TPrivateCups&) = delete;
    TPrivateCups& operator=(const TPrivateCups&) = delete;

    // The PDF the queue writes every job it prints to.
    std::string OutputOf(const std::string& queue) const {
        return (folder_ / "out" / (queue + ".pdf")).string();
    }

    // Makes the queues exactly these (added as generic PDF printers writing to
    // OutputOf, others deleted) and removes their earlier output.
    void UseQueues(const std::vector<std::string>& queues) {
        for (const std::string& existing : Queues()) {
            if (std::find(queues.begin(), queues.end(), existing) == queues.end()) {
                Admin({"-x", existing});
            }
        }
        for (const std::string& queue : queues) {
            Admin({"-p", queue, "-E", "-v", "file://" + OutputOf(queue), "-m",
                   "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"});
            std::filesystem::remove(OutputOf(queue));
        }
    }

    // The queues, in the scheduler's order.
    std::vector<std::string> Queues() const {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.emplace_back(dests[i].name);
        }
        cupsFreeDests(count, dests);
        return names;
    }

    // Waits until no job is pending, held or printing: false when some still
    // is after the time limit. The scheduler is polled, a real outside
    // service that tells nothing by itself.
    bool WaitForJobs(std::chrono::seconds limit = std::chrono::seconds(60)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!Jobs(CUPS_WHICHJOBS_ACTIVE).empty()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Every job submitted since this object was made, in submission order.
    std::vector<TCupsJob> NewJobs() const {
        std::vector<TCupsJob> jobs = Jobs(CUPS_WHICHJOBS_ALL);
        std::erase_if(jobs, [&](const TCupsJob& job) { return job.Id < firstNewJob_; });
        std::sort(jobs.begin(), jobs.end(),
                  [](const TCupsJob& a, const TCupsJob& b) { return a.Id < b.Id; });
        return jobs;
    }

private:
    static std::vector<TCupsJob> Jobs(int which) {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, which);
        std::vector<TCupsJob> result;
        for (int i = 0; i < count; ++i) {
            result.push_back({jobs[i].id, jobs[i].dest, jobs[i].title, jobs[i].state});
        }
        cupsFreeJobs(count, jobs);
        return result;
    }

    static int LastJobId() {
        int last = 0;
        for (const TCupsJob& job : Jobs(CUPS_WHICHJOBS_ALL)) {
            last = std::max(last, job.Id);
        }
        return last;
    }

    static void Admin(const std::vector<std::string>& args) {
        TProcessResult run = RunProgram("lpadmin", args);
        if (run.ExitCode != 0) {
            throw std::runtime_error("lpadmin failed: " + run.Err);
        }
    }

    std::filesystem::path folder_;
    int firstNewJob_ = 0;
};

// The top left of the printed PDF's first page, where the label is, rasterised
// by pdftoppm at the label printer's 360 dots per inch into a grey PNG in
// folder (1600 by 600 dots, in the page's own dot coordinates); empty when
// pdftoppm fails.
inline std::string RasterisePrintedPdf(const std::string& pdf, const TScratchFolder& folder,
                                       const std::string& name) {
    const std::string prefix = folder.PathOf(name);
    TProcessResult run =
        RunProgram("pdftoppm", {"-r", "360", "-gray", "-png", "-singlefile", "-x", "0", "-y", "0",
                                "-W", "1600", "-H", "600", pdf, prefix});
    return run.ExitCode == 0 ? prefix + ".png" : std::string();
}

// What zbarimg reads in an image, one line a barcode.
inline std::string ZbarimgReading(const std::string& png) {
    return RunProgram("zbarimg", {"--quiet", "--raw", "--nodbus", png}).Out;
}

} // namespace ostrel::testing
