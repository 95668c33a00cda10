#!/usr/bin/env bash
# Builds everything in release mode, then runs the batch front end on the sample data file
# (data/sample.txt) and says where its tables are.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
build=build/release # the release preset's folder
cmake --preset release >/dev/null
cmake --build --preset release --parallel
echo "Built everything in $build."

out="$build/sample"
mkdir -p "$out"
echo "Analysing data/sample.txt (column 2, 1024 Hz, band cut and autocorrelation):"
"$build/app/quavio-batch" --column 2 --hz 1024 --ifft --ziko \
    --fft-out "$out/sample_FFT.d" --ifft-out "$out/sample_IFFT.d" \
    --ziko-out "$out/sample_FZIKO.d" data/sample.txt
echo "Tables written:"
echo "  spectrum:          $out/sample_FFT.d"
echo "  inverse transform: $out/sample_IFFT.d"
echo "  autocorrelation:   $out/sample_FZIKO.d"
echo "Start the dialog with: $build/app/quavio"
