#!/usr/bin/env bash
# The test run's demonstration database (FOLDER/portal.db with its passwords
# file beside it):
#   demo-portal.sh create FOLDER EPM_SERVER   makes it anew
#   demo-portal.sh remove FOLDER              removes the folder
set -euo pipefail

folder=$2
rm -rf "$folder"
if [ "$1" = create ]; then
  mkdir -p "$folder"
  # The generated passwords go to the passwords file; the listing is not kept.
  "$3" --db "$folder/portal.db" --init-demo > /dev/null
fi
