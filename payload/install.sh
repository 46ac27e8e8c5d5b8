#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  shift
done
