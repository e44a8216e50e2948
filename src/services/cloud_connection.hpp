#pragma once
// Connects the game to the cloud clients: checks their dependencies, logs the login event,
// listens to messaging, registers the four remote-configuration defaults and fetches the
// remote values. Also quits the app when Back (Escape) is pressed. Its output is log lines.
#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/services/cloud.hpp"

namespace chomp {

class CloudConnection : public Component {
    CHOMP_COMPONENT(CloudConnection, "FirebaseControl")
public:
    ~CloudConnection() override;
    void onCreate() override;
    void onFrame() override;

    void OnTokenReceived(const void* sender, const TokenReceivedEventArgs& token);
    void OnMessageReceived(const void* sender, const MessageReceivedEventArgs& e);
    void InitializeFirebase();
    Task<Unit> FetchDataAsync();
    void FetchComplete(Task<Unit> fetchTask);
    void DisplayData();

private:
    // Lets continuations and messaging handlers find this component gone.
    std::shared_ptr<CloudConnection*> alive_;
    template <class F>
    auto whileAlive(F f);
    void dependencyResult(DependencyStatus status);
};

}  // namespace chomp
