#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  case "$1" in
    -y|--yes) YES=1 ;;
  --port)
      PORT="$2"; shift ;;
  *) usage ;;
  esac
  shift
