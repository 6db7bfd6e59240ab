# make test: install what is missing, build with the sanitizers, run every test; then build the unit
#            suite in the release configuration and run it there in one process (the sanitizers'
#            delayed reuse of freed memory hides faults that compare a freed object's address).
# make run:  release build of the client and the updater, then start the client.
TEST_DIR    ?= build/test
RELEASE_DIR ?= build/release
JOBS        ?= $(shell nproc)

.PHONY: test test-release run deps bench clean

deps:
	scripts/install-deps

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOXBROW_SANITIZE=ON -DOXBROW_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-release

test-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target oxbrow_tests
	cd $(RELEASE_DIR) && ./oxbrow_tests --gtest_brief=1

run: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target oxbrow zorvlu
	$(RELEASE_DIR)/oxbrow

bench: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	for b in $(RELEASE_DIR)/bench_*; do $$b; done

clean:
	rm -rf build
