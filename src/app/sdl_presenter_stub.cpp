// Placeholder until the window back end lands: the windowed game reports that it has no window.
#include "app/presenter.hpp"

namespace rf {
std::unique_ptr<Presenter> CreateSdlPresenter(const PresenterOptions&, std::string& error) {
    error = "this build has no window back end yet";
    return nullptr;
}
} // namespace rf
