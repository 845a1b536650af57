// The catalogue loader on its worker: retries with progress 9999, the stop request, and the whole
// load against update-server with pictures.
#include "workflow/CatalogueLoader.h"
#include "service/ServiceTransport.h"
#include "service/SessionToken.h"
#include "tests/service/TestServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

namespace fs = std::filesystem;

// Runs LoadCatalogue against a replaced transport that notes each address and answers model
// requests from a queue, so the tests can count requests and see how the retries end. Each attempt
// asks for a session and then for the list, up to three times, until a list yields a model. The
// progress value shows whether a retry took place. The last test runs the same loader on a
// WorkerThread and stops it during a pause.
const char* const kOneModel =
    R"({"models":[{"model":"A","name":"a","submodels":[{"submodel":"1","name":"n","year":"y","generation":1,"description":"d","image_url":"http://127.0.0.1:1/p.png"}]}]})";

class LoaderAtTheSeam : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::IsolateEnvironment(m_temp);
        testsupport::UseServer("loader.test", false);
        workflow::Catalogue().Clear();
        service::SetServiceTransport([this](const std::string& address, const std::string&,
                                            const std::string&, const std::string&, int) -> std::string {
            // The last test calls this from the worker thread, hence the lock around both vectors.
            std::lock_guard lock(m_mutex);
            m_addresses.push_back(address);
            // The token carries the number of the request: sessions are requests 1, 3 and 5, so
            // their tokens are t1, t3 and t5.
            if (address.find("/server/session") != std::string::npos)
                return R"({"x-access-token":"t)" + std::to_string(m_addresses.size()) + "\"}";
            // An exhausted queue answers with empty text, which counts as a failed attempt.
            return m_modelAnswers.empty() ? "" : Next();
        });
    }
    void TearDown() override {
        // The transport captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        service::SetServiceTransport(nullptr);
        workflow::Catalogue().Clear();
    }
    // Called with m_mutex already held, so it must not lock it again, and only when the queue is
    // not empty.
    std::string Next() {
        std::string answer = m_modelAnswers.front();
        m_modelAnswers.erase(m_modelAnswers.begin());
        return answer;
    }
    workflow::CatalogueLoaderOptions FastOptions() {
        workflow::CatalogueLoaderOptions options;
        options.pause = std::chrono::milliseconds(5);
        // Without a fetcher no picture is requested, so the recorded addresses are just sessions
        // and lists.
        options.fetch = nullptr;
        return options;
    }

    testsupport::TempFolder m_folder{"mirevo-loader"};
    // Initialised from m_folder, which therefore has to be declared first.
    const fs::path m_temp = m_folder.Path();
    std::mutex m_mutex;
    std::vector<std::string> m_addresses;
    std::vector<std::string> m_modelAnswers;
};

TEST_F(LoaderAtTheSeam, RetriesSessionAndListUntilAModelArrives) {
    m_modelAnswers = {"", R"({"models":[]})", kOneModel};
    workflow::WorkerThread::Context worker;
    workflow::LoadCatalogue(worker, FastOptions());
    EXPECT_EQ(workflow::Catalogue().Count(), 1u);
    // The retrying value stays in place even though the third attempt succeeded.
    EXPECT_EQ(worker.Progress(), workflow::kLoaderRetrying);
    ASSERT_EQ(m_addresses.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(m_addresses[i], "http://loader.test/update/v1/server/session");
        EXPECT_EQ(m_addresses[i + 1], "http://loader.test/update/v1/model/list");
    }
    EXPECT_EQ(service::AccessToken(), "t5") << "the newest session's token is kept";
}

TEST_F(LoaderAtTheSeam, GivesUpAfterThreeAttempts) {
    workflow::WorkerThread::Context worker;
    workflow::LoadCatalogue(worker, FastOptions());
    EXPECT_EQ(workflow::Catalogue().Count(), 0u);
    EXPECT_EQ(m_addresses.size(), 6u);
    EXPECT_EQ(worker.Progress(), workflow::kLoaderRetrying);
}

TEST_F(LoaderAtTheSeam, FirstAnswerWithAModelNeedsNoRetry) {
    m_modelAnswers = {kOneModel};
    workflow::WorkerThread::Context worker;
    workflow::LoadCatalogue(worker, FastOptions());
    EXPECT_EQ(m_addresses.size(), 2u);
    EXPECT_EQ(worker.Progress(), 0);
}

TEST_F(LoaderAtTheSeam, WorkerThreadRunsTheLoaderAndStopEndsTheRetries) {
    workflow::WorkerThread thread;
    workflow::CatalogueLoaderOptions options = FastOptions();
    options.pause = std::chrono::hours(1); // only the stop request can end this wait
    ASSERT_TRUE(
        thread.Start([&](workflow::WorkerThread::Context& w) { workflow::LoadCatalogue(w, options); }));
    EXPECT_NE(thread.RunState(), workflow::WorkerThread::kNotStarted);
    // Waits until the first attempt has failed and been reported, so the stop request meets a
    // loader that is about to pause or already pausing.
    while (thread.Progress() != workflow::kLoaderRetrying)
        std::this_thread::yield();
    thread.Stop();
    // Stop returns once the worker has finished, which is also why the vectors can be read below
    // without the lock.
    EXPECT_EQ(thread.RunState(), workflow::WorkerThread::kFinished);
    EXPECT_EQ(workflow::Catalogue().Count(), 0u);
    // One session and one list: the stop request prevented a second attempt.
    EXPECT_EQ(m_addresses.size(), 2u);
}

} // namespace
