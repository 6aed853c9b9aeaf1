#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <set>
#include <string>

namespace sorrelin::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Makes `folder` the current working directory until destroyed.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder);
    ~WorkingDirectory();

private:
    std::filesystem::path previous_;
};

std::string readFile(const std::string& path);
// The names of the entries of `folder`; none when it does not exist.
std::set<std::string> fileNamesIn(const std::filesystem::path& folder);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace sorrelin::test
